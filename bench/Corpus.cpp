#include "Corpus.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "common/Catalogue.h"

namespace bench {

namespace {

std::string HandlerName(int id) {
    for (const aprot::catalogue::Inbound &m : aprot::catalogue::kInbound)
        if (m.id == id) return m.handler;
    return "(no handler)";
}

// A small deterministic generator, so the two large messages are the same
// bytes on every run and every machine.
struct Lcg {
    unsigned s;
    unsigned Next(unsigned n) {
        s = s * 1103515245u + 12345u;
        return (s >> 8) % n;
    }
};

std::string Fixed6(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", v);
    return b;
}

// A keyword search result of `n` places around the National Stadium: names,
// addresses and telephone numbers of the lengths real results have (a few
// long names, some empty telephone fields, the odd escaped character).
std::string SearchResult(int n) {
    static const char *const kName[] = {"国家体育场", "国家体育场P2停车场", "奥林匹克公园公共停车场(南区)",
                                        "鸟巢文化中心", "Beijing National Stadium - North Gate",
                                        "国家游泳中心（水立方）地下停车场东侧入口", "北辰购物中心",
                                        "奥林匹克森林公园南门", "中国科学技术馆", "国家体育场-地铁站"};
    static const char *const kRoad[] = {"北辰西路", "北辰东路", "国家体育场南路", "科荟南路", "天辰东路",
                                        "湖景东路", "安立路", "大屯路"};
    Lcg r{50};
    std::string t = R"({"Id":30500,"Ret":0,"Data":[)";
    for (int i = 0; i < n; ++i) {
        if (i) t += ',';
        const double lon = 116.38 + r.Next(30000) / 1e6;
        const double lat = 39.98 + r.Next(20000) / 1e6;
        t += R"({"Lon":)" + Fixed6(lon) + R"(,"Lat":)" + Fixed6(lat) +
             R"(,"Distance":)" + std::to_string(200 + r.Next(9000));
        t += R"(,"PoiName":")" + std::string(kName[r.Next(10)]);
        if (r.Next(4) == 0) t += "停车场" + std::to_string(i + 1) + "号入口";
        char id[32];
        std::snprintf(id, sizeof id, "P110105-%06u", 100 + r.Next(900000));
        t += R"(","PoiId":")" + std::string(id);
        t += R"(","PoiAddr":"北京市朝阳区)" + std::string(kRoad[r.Next(8)]) + std::to_string(1 + r.Next(120)) + "号";
        t += R"(","PoiTel":")";
        switch (r.Next(3)) {
            case 0: break;
            case 1: t += "010-8437" + std::to_string(1000 + r.Next(9000)); break;
            default: t += R"(010-84373008\/84373009)"; break;
        }
        t += R"("})";
    }
    return t + "]}";
}

// A satellite report of `n` entries (GPS and BeiDou), as a receiver with a
// clear sky gives it.
std::string SatelliteReport(int n) {
    Lcg r{24};
    std::string data;
    int over38 = 0, over40 = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned cno = 22 + r.Next(26);
        over38 += cno >= 38;
        over40 += cno >= 40;
        if (i) data += ',';
        data += R"({"Type":)" + std::to_string(i < n / 2 ? 0 : 1) + R"(,"Number":)" +
                std::to_string(1 + (i % (n / 2)) * 2 + r.Next(2)) + R"(,"CNo":)" + std::to_string(cno) + "}";
    }
    return R"({"Id":30603,"Ret":0,"38dbCnt":)" + std::to_string(over38) + R"(,"40dbCnt":)" +
           std::to_string(over40) + R"(,"Data":[)" + data + "]}";
}

// A turn-by-turn message that carries every member the record has, with the
// road names and values of a drive on an urban expressway.
std::string FullTurnByTurn() {
    return R"({"Id":30409,"Type":1,"CurRoadName":"北四环中路","NextRoadName":"京藏高速辅路",)"
           R"("u32SapaDistance":12850,"u32SapaType":1,"u32CameraDstance":420,"u32CameraType":2,)"
           R"("u32CameraSpeed":80,"u32CameraIndex":3,"TurnId":2,"u32TotalRemainDis":18342,)"
           R"("u32TotalArrivalTime":1625,"NextDis":730,"u32SegmentArrivalTime":58,"u32CarDirection":274,)"
           R"("u32LimitedSpeed":80,"u32SegmentNum":14,"u32CurPointNum":212,"RoundaboutId":0,)"
           R"("u32TotalAllDis":24610,"u32TotalAllTime":2190,"u32CarSpeed":62,"u32TrafficLightNum":9,)"
           R"("u32SapaNum":1,"srSapaName":"清河服务区","u32CurRoadType":1,"bArriveStatus":0})";
}

// Adds every inbound message of the file at `path` to `byId`; with
// `onlyNew`, only those of identifiers `byId` does not hold yet, marked as
// coming from the benchmarks' own corpus.
bool Read(const std::string &path, std::map<int, InboundKind> &byId, bool onlyNew) {
    std::ifstream in(path);
    if (!in) return false;
    std::map<int, InboundKind> added;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        json_object *o = json_tokener_parse(line.c_str());
        json_object *idv = nullptr;
        if (json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, "Id", &idv) &&
            json_object_is_type(idv, json_type_int)) {
            const int id = json_object_get_int(idv);
            if (id >= 30000 && id <= 31999 && !(onlyNew && byId.count(id))) {
                InboundKind &k = added[id];
                if (k.texts.empty()) {
                    k.id = id;
                    k.name = std::to_string(id) + " " + HandlerName(id) + (onlyNew ? " [extra]" : "");
                }
                k.texts.push_back(line);
            }
        }
        json_object_put(o);
    }
    for (auto &entry : added) byId.emplace(entry.first, std::move(entry.second));
    return true;
}

}  // namespace

std::size_t InboundKind::MeanBytes() const {
    std::size_t n = 0;
    for (const std::string &t : texts) n += t.size();
    return texts.empty() ? 0 : n / texts.size();
}

std::string CapturePath() {
    if (const char *p = std::getenv("APROTOCOL_CAPTURE")) return p;
    return APROTOCOL_CAPTURE;
}

std::vector<InboundKind> LoadInbound(const std::string &capture) {
    std::vector<InboundKind> kinds;
    std::map<int, InboundKind> byId;
    if (!Read(capture, byId, false)) return kinds;
    Read(APROTOCOL_EXTRA_CORPUS, byId, true);
    for (auto &entry : byId) kinds.push_back(std::move(entry.second));
    kinds.push_back(InboundKind{30500, "30500 search result, 50 places", {SearchResult(50)}});
    kinds.push_back(InboundKind{30603, "30603 satellite report, 24 entries", {SatelliteReport(24)}});
    kinds.push_back(InboundKind{30409, "30409 turn-by-turn, every member", {FullTurnByTurn()}});
    return kinds;
}

int FloorParse(const char *text) {
    json_object *root = json_tokener_parse(text);
    if (root) json_object_put(root);
    return 1;
}

}  // namespace bench
