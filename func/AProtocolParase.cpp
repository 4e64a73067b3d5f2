// The inbound side: AProtocolParase, the decoders of the messages it reads
// itself, and the three range parsers (map, guidance, positioning).
#include <cstdlib>
#include <cstring>
#include <json-c/json.h>
#include <new>
#include <string>
#include <vector>

#include "AProtocol.h"
#include "common/Members.h"
#include "common/Log.h"

using namespace aprot;

namespace {

AProtocolDebugCb g_funcDebug = nullptr;

// Making a message's texts or lists can run out of memory. The message is
// then dropped whole with a failure line in the handler's words, never
// delivered in part: an exception leaving AProtocolParase would cross the
// host's C interface and leave the parsed document allocated.
template <class F>
bool Decoded(const char *words, F &&decode, const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
    try {
        decode();
        return true;
    } catch (const std::bad_alloc &) {
        Log(8, file, line)("Vela Rcv %s Failed : Memory Malloc", words);
        return false;
    }
}

// "Id" is nearly always the first member; walking the members finds it
// sooner than hashing the key.
json_object *FindId(json_object *root) {
    for (lh_entry *e = lh_table_head(json_object_get_object(root)); e; e = lh_entry_next(e)) {
        const char *k = static_cast<const char *>(lh_entry_k(e));
        if (k[0] == 'I' && k[1] == 'd' && k[2] == '\0') return static_cast<json_object *>(lh_entry_v(e));
    }
    return nullptr;
}

}  // namespace

// ==== vehicle and system: the application's requests, GPS time, positioning ====
namespace {

// 30000 and 30101 carry nothing but their identifier.
void DecodeUuidRequest(json_object *) { AProtocolUUIDReqResponse(); }
void DecodeSysTimeRequest(json_object *) { AProtocolSysTimeRcvResponse(); }

void DecodeGpsTime(json_object *root) {
    static constexpr Keys kKeys{"GpsValid", "Year", "Month", "Day", "Hour", "Minute", "Second"};
    const auto m = Scan(root, kKeys);
    tagSTGpsTime t{};
    // Narrowed to the fields' widths: the low 16 or 8 bits.
    if (m[1]) Store(t.n16Year, m[1]);
    if (m[2]) Store(t.u8Month, m[2]);
    if (m[3]) Store(t.u8Day, m[3]);
    if (m[4]) Store(t.u8Hour, m[4]);
    if (m[5]) Store(t.u8Minute, m[5]);
    if (m[6]) Store(t.u8Second, m[6]);
    AProtocolGPSTimeRcv(Flag(m[0], 0), &t);
}

void DecodeNetworkSetting(json_object *root) {
    static constexpr Keys kKeys{"WifiOpenReq"};
    const auto m = Scan(root, kKeys);
    if (m[0] == nullptr) return;  // no request without the key
    AProtocolNetworkSetResponse(Flag(m[0], 0));
}

// A version text is copied only when it is not empty; an empty one leaves
// its field empty without a copy.
template <auto M>
void VersionText(tagSTAutoVersion &v, json_object *member) {
    const char *s = json_object_get_string(member);
    if (s != nullptr && *s != '\0') ZtStrlcpy(v.*M, s, sizeof(v.*M));
}

void DecodeAutoVersion(json_object *root) {
    static constexpr Fields<tagSTAutoVersion, 3> kVersion{{
        {"Channel", VersionText<&tagSTAutoVersion::szChannel>},
        {"SoftVer", VersionText<&tagSTAutoVersion::szSoftVer>},
        {"DataVer", VersionText<&tagSTAutoVersion::szDataVer>},
    }};
    tagSTAutoVersion v{};
    Fill(root, v, kVersion);
    // Only the data version ends at its first line.
    if (char *nl = std::strchr(v.szDataVer, '\n')) *nl = '\0';
    AProtocolAutoVersionRcv(&v);
}

// ---- positioning, 30600-30699 ----------------------------------------------

void DecodeNmea(json_object *root) {
    static constexpr Keys kKeys{"Ret", "NmeaData"};
    const auto m = Scan(root, kKeys);
    const int ret = Int(m[0], -1);
    // The text points into the document, which outlives the handler.
    AProtocolNemaRcv(ret, ret == 0 ? Text(m[1], nullptr) : nullptr);
}

void DecodeSatellites(json_object *root) {
    static constexpr Keys kKeys{"Ret", "38dbCnt", "40dbCnt", "Data"};
    static constexpr Fields<tagSTSatlliteData, 3> kSatellite{{
        {"Type", Field<&tagSTSatlliteData::n32Type>},
        {"Number", Field<&tagSTSatlliteData::n32Number>},
        {"CNo", Field<&tagSTSatlliteData::n32CNo>},
    }};
    constexpr int kEntries = static_cast<int>(sizeof(tagSTSatlliteInfo::stData) / sizeof(tagSTSatlliteData));
    const auto m = Scan(root, kKeys);
    const int ret = Int(m[0], -1);
    if (ret != 0) {
        AProtocolSatlliteInfoRcv(ret, nullptr);
        return;
    }
    tagSTSatlliteInfo info{};
    if (m[1]) Store(info.n32Cnt38db, m[1]);
    if (m[2]) Store(info.n32Cnt40db, m[2]);
    // A "Data" that is not an array is an empty list. An element that is not
    // an object keeps its place as a zero entry, so entry i is element i.
    if (json_object_is_type(m[3], json_type_array)) {
        const std::size_t n = json_object_array_length(m[3]);
        const int count = n < static_cast<std::size_t>(kEntries) ? static_cast<int>(n) : kEntries;
        for (int i = 0; i < count; ++i)
            Fill(json_object_array_get_idx(m[3], static_cast<std::size_t>(i)), info.stData[i], kSatellite);
        info.n32Total = count;
    }
    AProtocolSatlliteInfoRcv(0, &info);
}

void DecodeDeadReckoning(json_object *root) {
    static constexpr Keys kKeys{"Ret",      "GroyRoll",  "GroyPitch",   "GroyYaw",      "AcceRoll",
                                "AccePitch", "AcceYaw",  "InstallRoll", "InstallPitch", "InstallYaw"};
    static constexpr Setter<tagSTDrInfo> kSet[] = {
        Field<&tagSTDrInfo::f64GroyRoll>,    Field<&tagSTDrInfo::f64GroyPitch>,    Field<&tagSTDrInfo::f64GroyYaw>,
        Field<&tagSTDrInfo::f32AcceRoll>,    Field<&tagSTDrInfo::f32AccePitch>,    Field<&tagSTDrInfo::f32AcceYaw>,
        Field<&tagSTDrInfo::f64InstallRoll>, Field<&tagSTDrInfo::f64InstallPitch>, Field<&tagSTDrInfo::f64InstallYaw>,
    };
    static_assert(sizeof kSet / sizeof kSet[0] + 1 == kKeys.size(), "one setter per key after Ret");
    // One pass for "Ret" and the nine values together.
    const auto m = Scan(root, kKeys);
    const int ret = Int(m[0], -1);
    if (ret != 0) {
        AProtocolDrInfoRcv(ret, nullptr);
        return;
    }
    tagSTDrInfo dr{};
    for (std::size_t i = 0; i + 1 < kKeys.size(); ++i)
        if (m[i + 1]) kSet[i](dr, m[i + 1]);
    AProtocolDrInfoRcv(0, &dr);
}

int ParaseLocData(int id, json_object *root) {
    switch (id) {
        case 30600: DecodeNmea(root); break;
        case 30603: DecodeSatellites(root); break;
        case 30604: DecodeDeadReckoning(root); break;
        case 30605: {
            static constexpr Keys kKeys{"Time"};
            AProtocolGpsValidTimeRcv(Int(Scan(root, kKeys)[0], 0));
            break;
        }
        case 30606: {
            static constexpr Keys kKeys{"Speed"};
            AProtocolSpeedRcv(Float(Scan(root, kKeys)[0], 0.0f));
            break;
        }
        default: break;  // 30601, 30602, 30607-30699: no message
    }
    return 1;
}

}  // namespace

// ==== lifecycle and display, sound and volume, accounts ====
namespace {

// ---- sound and volume (30201-30204) ----

void DecodeNaviText(json_object *root) {
    static constexpr Keys kKeys{"SoundText"};
    const auto m = Scan(root, kKeys);
    // Only a prompt that is there is spoken; a number arrives as its text.
    if (m[0] != nullptr) AProtocolNaviTextRcvResponse(json_object_get_string(m[0]));
}

void DecodeMuteState(json_object *root) {
    static constexpr Keys kKeys{"MuteState"};
    AProtocolMuteStateRcv(Int(Scan(root, kKeys)[0], -1));
}

void DecodeQuerySysVolum(json_object *) { AProtocolNaviQuerySysVolum(); }

void DecodeNaviVolum(json_object *root) {
    static constexpr Keys kKeys{"CurLevel", "TotalLevel"};
    const auto m = Scan(root, kKeys);
    AProtocolNaviVolumRcv(Int(m[0], 0), Int(m[1], 0));
}

// ---- foreground, display area, heartbeat, operations (30700-30703, 309xx) ----

void DecodeForeGroundStatus(json_object *root) {
    static constexpr Keys kKeys{"Status", "Ret"};
    const auto m = Scan(root, kKeys);
    AProtocolNaviForeGroundStatusRcv(Int(m[0], -1), Int(m[1], 0));
}

void DecodeForeGroundRequest(json_object *root) {
    static constexpr Keys kKeys{"ForeGroundReq"};
    if (json_object *v = Scan(root, kKeys)[0]) AProtocolNaviForeGroundResponse(JsonInt(v));
}

// The application writes the inbound keys in lower case ("Left" is not read).
const Fields<tagSTGResolution, 4> kResolution{{
    {"left", Field<&tagSTGResolution::n32Left>},
    {"top", Field<&tagSTGResolution::n32Top>},
    {"width", Field<&tagSTGResolution::n32Width>},
    {"height", Field<&tagSTGResolution::n32Height>},
}};

void DecodeResolutionChange(json_object *root) {
    static constexpr Keys kKeys{"Ret"};
    // Success unless the application says 0.
    const int ret = Flag(Scan(root, kKeys)[0], 1);
    tagSTGResolution r;
    Fill(root, r, kResolution);
    AProtocolResolutionChangeRcv(ret, &r);
}

void DecodeHeartBeat(json_object *root) {
    static constexpr Keys kKeys{"HeartBeat"};
    if (json_object *v = Scan(root, kKeys)[0]) AProtocolHeartBeatRcv(JsonInt(v));
}

void DecodeNaviOperate(json_object *root) {
    static constexpr Keys kKeys{"OpeType", "Ret"};
    const auto m = Scan(root, kKeys);
    AProtocolNaviOperateNotifyRcv(static_cast<ENaviOpeType_>(Int(m[0], E_NAVI_OPE_TYPE_UNKNOWN)), Int(m[1], 0));
}

// ---- accounts (30704-30709) ----

void DecodeQueryAccount(json_object *) { AProtocolNaviQueryAccountRcv(); }

void DecodeUnreg(json_object *root) {
    static constexpr Keys kKeys{"Ret"};
    AProtocolUnregRcv(Flag(Scan(root, kKeys)[0], 0));
}

void CopyText(std::string &to, json_object *v) {
    if (v != nullptr) Store(to, v);
}

// Frees the decoded image once the handler is done with it, however the
// handler leaves (the callback is the host's code).
struct ImageRelease {
    tagSTGVelaAccountInfo &info;
    ~ImageRelease() {
        std::free(info.pImageData);
        info.pImageData = nullptr;
    }
};

void DecodeAccountInfo(json_object *root) {
    enum { kAutoAccount, kName, kImage, kImageSize, kBindSuccess, kTrigger };
    static constexpr Keys kKeys{"AutoAccount", "Name", "Image", "ImageSize", "BindSuccess", "Trigger"};
    const auto m = Scan(root, kKeys);
    tagSTGVelaAccountInfo info;
    if (!Decoded("AccountInfo", [&] {
            CopyText(info.strAutoAccount, m[kAutoAccount]);
            CopyText(info.strName, m[kName]);
        }))
        return;
    ImageRelease release{info};
    // The stated size goes to the decoder as it is; the decoder decides what
    // it means.
    if (const char *image = Text(m[kImage], nullptr))
        G_base64Decode(image, Int(m[kImageSize], 0), &info.pImageData, &info.un32ImageSize);
    if (m[kBindSuccess] != nullptr) info.bBindSuccess = JsonInt(m[kBindSuccess]) != 0;
    if (m[kTrigger] != nullptr) info.eTrigger = JsonInt(m[kTrigger]);
    AProtocolAccountInfoRcv(&info);
}

void DecodeLogout(json_object *root) {
    static constexpr Keys kKeys{"Ret", "Account"};
    const auto m = Scan(root, kKeys);
    std::string account;
    if (Decoded("Logout", [&] { CopyText(account, m[1]); })) AProtocolLogoutRcv(Int(m[0], 0), account);
}

void DecodeUnBind(json_object *root) {
    static constexpr Keys kKeys{"AutoAccount", "CarAccount"};
    const auto m = Scan(root, kKeys);
    std::string autoAccount, carAccount;
    // The car's account comes first.
    if (Decoded("UnBind", [&] {
            CopyText(autoAccount, m[0]);
            CopyText(carAccount, m[1]);
        }))
        AProtocolUnBindRcv(carAccount, autoAccount);
}

void DecodeRegister(json_object *) { AProtocolRegisterRcv(); }

}  // namespace

// ==== search results and the map parser ====
namespace {

// The places of "Data", made right in the handler's by-value parameter: the
// handler owns its list, the dispatcher destroys it after the handler
// returns, and the callback gets a copy of its own. A further copy of a list
// that is discarded right away would buy nothing, and with 50 places (about
// 49 KB a list) three lists alive at once make the allocator give the heap
// back and take it again on every message.
//
// When memory runs out while a list or a text is made or copied the message
// is dropped whole (Decoded), before or instead of its callback: never
// delivered in part, nothing left allocated.
std::vector<tagSTPoiInfo> Places(json_object *data) {
    std::vector<tagSTPoiInfo> list;
    ParseSearchResult(data, list);
    return list;
}

void DecodeSearchResult(int id, json_object *root) {
    static constexpr Keys kKeys{"Ret", "Data"};
    const auto m = Scan(root, kKeys);
    const int kind = id == 30500 ? 0 : 1;
    Decoded(kind == 0 ? "KeyWordSearch" : "ARoundSearch",
            [&] { AProtocolSearchResultRcv(Int(m[0], 0), Places(m[1]), kind); });
}

void DecodeRouteSearchResult(json_object *root) {
    static constexpr Keys kKeys{"Ret", "SearchType", "Data"};
    const auto m = Scan(root, kKeys);
    Decoded("RouteSearch", [&] { AProtocolRouteSearchResultRcv(Int(m[0], 0), Int(m[1], 99), Places(m[2])); });
}

// 30300: "Ret" and the record in one pass over the members.
struct CppMessage {
    int32_t ret = 0;
    tagSTCppInfo info;
};
template <auto M>
void InInfo(CppMessage &msg, json_object *v) {
    Store(msg.info.*M, v);
}
// "Lon" and "Lat" are integers: json-c cuts a real number to its integer part.
constexpr Fields<CppMessage, 9> kCpp{{
    {"Ret", Field<&CppMessage::ret>},
    {"Lon", InInfo<&tagSTCppInfo::f32Lon>},
    {"Lat", InInfo<&tagSTCppInfo::f32Lat>},
    {"Addr", InInfo<&tagSTCppInfo::szAddr>},
    {"Tel", InInfo<&tagSTCppInfo::szTel>},
    {"PoiName", InInfo<&tagSTCppInfo::szName>},
    {"Province", InInfo<&tagSTCppInfo::szProvince>},
    {"City", InInfo<&tagSTCppInfo::szCity>},
    {"District", InInfo<&tagSTCppInfo::szDistrict>},
}};

void DecodeCppInfo(json_object *root) {
    CppMessage msg;
    Fill(root, msg, kCpp);
    AProtocolCppInfoRcv(msg.ret, &msg.info);
}

void DecodeZoomMap(json_object *root) {
    static constexpr Keys kKeys{"Zoom", "Ret", "Scale"};
    const auto m = Scan(root, kKeys);
    AProtocolZoomMapResponse(Flag(m[0], 0), Flag(m[1], 0), Flag(m[2], 0));
}

void DecodeOverViewSwitch(json_object *root) {
    static constexpr Keys kKeys{"Ret"};
    AProtocolOverViewSwitchRcv(Int(Scan(root, kKeys)[0], 0));
}

void DecodeGoToMap(json_object *root) {
    static constexpr Keys kKeys{"Ret", "FunctionId"};
    const auto m = Scan(root, kKeys);
    AProtocolGoToMapRcv(Int(m[1], -1), Flag(m[0], 0));
}

void DecodeFuncOnOff(json_object *root) {
    static constexpr Keys kKeys{"FunctionId", "Ret"};
    const auto m = Scan(root, kKeys);
    AProtocolFuncOnOffResponse(Int(m[0], -1), Int(m[1], 5));
}

void DecodeFavorite(json_object *root) {
    static constexpr Keys kKeys{"Ret", "FunctionId", "Data"};
    const auto m = Scan(root, kKeys);
    Decoded("Favorite", [&] { AProtocolFavoriteRcv(Int(m[0], 0), Int(m[1], -1), Places(m[2])); });
}

void DecodeMapScaleStatus(json_object *root) {
    static constexpr Keys kKeys{"ScaleStatus"};
    AProtocolMapScaleStatusRcv(Int(Scan(root, kKeys)[0], -1));
}

void DecodeCurCityName(json_object *root) {
    static constexpr Keys kKeys{"CurCityName"};
    const char *text = Text(Scan(root, kKeys)[0], "");
    Decoded("CurCityName", [&] { AProtocolCurCityNameRcv(std::string(text ? text : "")); });
}

// 30302, 30304 and 30310-30399 are accepted and ignored.
int ParaseMap(int id, json_object *root) {
    switch (id) {
        case 30300: DecodeCppInfo(root); break;
        case 30301: DecodeZoomMap(root); break;
        case 30303: DecodeOverViewSwitch(root); break;
        case 30305: DecodeGoToMap(root); break;
        case 30306: DecodeFuncOnOff(root); break;
        case 30307: DecodeFavorite(root); break;
        case 30308: DecodeMapScaleStatus(root); break;
        case 30309: DecodeCurCityName(root); break;
        default: break;
    }
    return 1;
}

}  // namespace

// ==== route guidance: the guide parser ====
namespace {
namespace guide {

// ---- destinations and routes (30400-30403, 30406, 30411, 30413, 30414) ----

// 30400, 30402, 30403: one "Ret", and no message without it.
json_object *Ret(json_object *root) {
    static constexpr Keys kKeys{"Ret"};
    return Scan(root, kKeys)[0];
}

void DestSetResult(json_object *root) {
    if (json_object *ret = Ret(root)) AProtocolDestSetResultResponse(static_cast<uint32_t>(JsonInt(ret)));
}

void GoHome(json_object *root) {
    if (json_object *ret = Ret(root)) AProtocolGoHomeRcv(JsonInt(ret));
}

void GoOffice(json_object *root) {
    if (json_object *ret = Ret(root)) AProtocolGoOfficeRcv(JsonInt(ret));
}

// "MidWay", "TypeCode", "Dev" and "CoordType" are not read: those fields keep
// their defaults.
constexpr Fields<tagSTGPoiDestInfo, 9> kPoiInfo{{
    {"PoiName", Field<&tagSTGPoiDestInfo::Name>},
    {"Lon", Field<&tagSTGPoiDestInfo::Lon>},
    {"Lat", Field<&tagSTGPoiDestInfo::Lat>},
    {"ShowLon", Field<&tagSTGPoiDestInfo::ShowLon>},
    {"ShowLat", Field<&tagSTGPoiDestInfo::ShowLat>},
    {"RoutingPolicy", Field<&tagSTGPoiDestInfo::Policy>},
    {"PoiId", Field<&tagSTGPoiDestInfo::PoiId>},
    {"PoiAddr", Field<&tagSTGPoiDestInfo::Addr>},
    {"PoiType", Field<&tagSTGPoiDestInfo::PoiType>},
}};

void PoiInfo(json_object *root) {
    tagSTGPoiDestInfo rec;
    Fill(root, rec, kPoiInfo);
    AProtocolPoiInfoRcv(&rec);
}

void HomeCompanySetting(json_object *root) {
    static constexpr Keys kKeys{"Setting"};
    AProtocolHomeCompanySettingRcv(Int(Scan(root, kKeys)[0], -1));
}

void PoiLabel(json_object *root) {
    static constexpr Keys kKeys{"PoiLabel"};
    AProtocolPoiLabelRcv(Int(Scan(root, kKeys)[0], -1));
}

void RoutePrefer(json_object *root) {
    static constexpr Keys kKeys{"Ret", "Err"};
    const auto m = Scan(root, kKeys);
    AProtocolRoutePreferSeRcv(Int(m[0], 0), Int(m[1], 0));
}

// ---- guidance information (30404, 30408-30410) -----------------------------

void GuidRemain(json_object *root) {
    static constexpr Keys kKeys{"Ret", "RemainTime", "RemainDis"};
    const auto m = Scan(root, kKeys);
    if (m[0] == nullptr) return;
    tagSTGuideInfo rec;  // empty strings: nothing to allocate
    if (m[1]) Store(rec.u32TotalArrivalTime, m[1]);
    if (m[2]) Store(rec.u32TotalRemainDis, m[2]);
    AProtocolGuidRemainResult(Flag(m[0], 0), &rec);
}

void NaviStat(json_object *root) {
    static constexpr Keys kKeys{"NaviInfoMessage", "NaviInfo"};
    const auto m = Scan(root, kKeys);
    // ENaviStatus_ has int as its fixed type: every int is a value of it.
    AProtocolNaviStatRcv(static_cast<ENaviStatus_>(Int(m[0], -1)), Int(m[1], 0));
}

// Seven keys are not spelled like their fields.
constexpr Fields<tagSTGuideInfo, 27> kTbt{{
    {"Type", Field<&tagSTGuideInfo::uType>},
    {"CurRoadName", Field<&tagSTGuideInfo::szCurRoadName>},
    {"NextRoadName", Field<&tagSTGuideInfo::szNextRoadName>},
    {"u32SapaDistance", Field<&tagSTGuideInfo::u32SapaDistance>},
    {"u32SapaType", Field<&tagSTGuideInfo::u32SapaType>},
    {"u32CameraDstance", Field<&tagSTGuideInfo::u32CameraDstance>},
    {"u32CameraType", Field<&tagSTGuideInfo::u32CameraType>},
    {"u32CameraSpeed", Field<&tagSTGuideInfo::u32CameraSpeed>},
    {"u32CameraIndex", Field<&tagSTGuideInfo::u32CameraIndex>},
    {"TurnId", Field<&tagSTGuideInfo::u32TurnId>},
    {"u32TotalRemainDis", Field<&tagSTGuideInfo::u32TotalRemainDis>},
    {"u32TotalArrivalTime", Field<&tagSTGuideInfo::u32TotalArrivalTime>},
    {"NextDis", Field<&tagSTGuideInfo::u32SegmentRemainDis>},
    {"u32SegmentArrivalTime", Field<&tagSTGuideInfo::u32SegmentArrivalTime>},
    {"u32CarDirection", Field<&tagSTGuideInfo::u32CarDirection>},
    {"u32LimitedSpeed", Field<&tagSTGuideInfo::u32LimitedSpeed>},
    {"u32SegmentNum", Field<&tagSTGuideInfo::u32SegmentNum>},
    {"u32CurPointNum", Field<&tagSTGuideInfo::u32CurPointNum>},
    {"RoundaboutId", Field<&tagSTGuideInfo::u32Roung_About_Num>},
    {"u32TotalAllDis", Field<&tagSTGuideInfo::u32TotalAllDis>},
    {"u32TotalAllTime", Field<&tagSTGuideInfo::u32TotalAllTime>},
    {"u32CarSpeed", Field<&tagSTGuideInfo::u32CarSpeed>},
    {"u32TrafficLightNum", Field<&tagSTGuideInfo::u32TrafficLightNum>},
    {"u32SapaNum", Field<&tagSTGuideInfo::u32SapaNum>},
    {"srSapaName", Field<&tagSTGuideInfo::szSapaName>},
    {"u32CurRoadType", Field<&tagSTGuideInfo::u32CurRoadType>},
    {"bArriveStatus", Field<&tagSTGuideInfo::bArriveStatus>},
}};

void Tbt(json_object *root) {
    tagSTGuideInfo rec;
    if (Decoded("TBT", [&] { Fill(root, rec, kTbt); })) AProtocolTBTNotify(&rec);
}

constexpr Fields<tagSTGLastMileInfo, 3> kLastMile{{
    {"DestName", Field<&tagSTGLastMileInfo::strName>},
    {"Lon", Field<&tagSTGLastMileInfo::Lon>},
    {"Lat", Field<&tagSTGLastMileInfo::Lat>},
}};

void LastMile(json_object *root) {
    tagSTGLastMileInfo rec;
    Fill(root, rec, kLastMile);
    AProtocolLastMileInfoRcv(&rec);
}

// ---- parking payment (30412) -------------------------------------------------

// The record's list starts empty, so the buttons of "Button" become the list.
void StoreButtons(tagSTGPackPayInfo &rec, json_object *v) { ParseTextResult(v, rec.vecBtnTips); }

constexpr Fields<tagSTGPackPayInfo, 15> kParkPay{{
    {"Scene", Field<&tagSTGPackPayInfo::eParkMode>},
    {"ParkName", Field<&tagSTGPackPayInfo::strParkName>},
    {"Title", Field<&tagSTGPackPayInfo::strTitle>},
    {"Content", Field<&tagSTGPackPayInfo::strContent>},
    {"Button", StoreButtons},
    {"PayStatus", Field<&tagSTGPackPayInfo::bIsPayByNoPasswd>},
    {"TotalFee", Field<&tagSTGPackPayInfo::f32TotalFee>},
    {"UnPayFee", Field<&tagSTGPackPayInfo::f32UnPayFee>},
    {"Year", Field<&tagSTGPackPayInfo::Year>},
    {"Month", Field<&tagSTGPackPayInfo::Mon>},
    {"Day", Field<&tagSTGPackPayInfo::Day>},
    {"Hour", Field<&tagSTGPackPayInfo::Hour>},
    {"Minute", Field<&tagSTGPackPayInfo::Minute>},
    {"Second", Field<&tagSTGPackPayInfo::Second>},
    {"StayTime", Field<&tagSTGPackPayInfo::un32StayTime>},
}};

void ParkPay(json_object *root) {
    tagSTGPackPayInfo rec;
    if (Decoded("ParkPayInfo", [&] { Fill(root, rec, kParkPay); })) AProtocolParkPayInfoRcv(&rec);
}

}  // namespace guide

// 30400-30499. The identifiers without a row (30401, 30405, 30407, 30415 and
// up) do nothing.
int ParaseGuideInfo(int id, json_object *root) {
    switch (id) {
        case 30400: guide::DestSetResult(root); break;
        case 30402: guide::GoHome(root); break;
        case 30403: guide::GoOffice(root); break;
        case 30404: guide::GuidRemain(root); break;
        case 30406: guide::PoiInfo(root); break;
        case 30408: guide::NaviStat(root); break;
        case 30409: guide::Tbt(root); break;
        case 30410: guide::LastMile(root); break;
        case 30411: guide::HomeCompanySetting(root); break;
        case 30412: guide::ParkPay(root); break;
        case 30413: guide::PoiLabel(root); break;
        case 30414: guide::RoutePrefer(root); break;
        default: break;
    }
    return 1;
}

}  // namespace

namespace {

// The messages that the dispatcher decodes itself.
void DecodeOwn(int id, json_object *root) {
    switch (id) {
        case 30000: DecodeUuidRequest(root); break;
        case 30100: DecodeGpsTime(root); break;
        case 30101: DecodeSysTimeRequest(root); break;
        case 30201: DecodeNaviText(root); break;
        case 30202: DecodeMuteState(root); break;
        case 30203: DecodeQuerySysVolum(root); break;
        case 30204: DecodeNaviVolum(root); break;
        case 30500:
        case 30501: DecodeSearchResult(id, root); break;
        case 30502: DecodeRouteSearchResult(root); break;
        case 30700: DecodeForeGroundStatus(root); break;
        case 30701: DecodeForeGroundRequest(root); break;
        case 30702: DecodeNetworkSetting(root); break;
        case 30703: DecodeResolutionChange(root); break;
        case 30704: DecodeQueryAccount(root); break;
        case 30705: DecodeUnreg(root); break;
        case 30706: DecodeAccountInfo(root); break;
        case 30707: DecodeLogout(root); break;
        case 30708: DecodeUnBind(root); break;
        case 30709: DecodeRegister(root); break;
        case 30900: DecodeHeartBeat(root); break;
        case 30904: DecodeNaviOperate(root); break;
        case 31002: DecodeAutoVersion(root); break;
        default: break;  // no handler: only the debug hook sees it
    }
}

}  // namespace

int AProtocolParase(const char *text) {
    if (text == nullptr || text[0] == '\0') return 1;
    json_object *root = json_tokener_parse(text);
    if (root == nullptr) return 1;
    if (!json_object_is_type(root, json_type_object)) {
        json_object_put(root);
        return 1;
    }
    json_object *idv = FindId(root);
    if (idv == nullptr) {  // absent, or JSON null
        json_object_put(root);
        return 1;
    }
    // json-c's conversion on purpose: doubles truncate, "30900" scans.
    const int id = JsonInt(idv);
    switch (id / 100) {
        case 303: ParaseMap(id, root); break;
        case 304: ParaseGuideInfo(id, root); break;
        case 306: ParaseLocData(id, root); break;
        default: DecodeOwn(id, root); break;
    }
    if (AProtocolDebugCb hook = g_funcDebug) hook(text);
    json_object_put(root);
    return 1;
}

void AProtocolDebugCbReg(AProtocolDebugCb cb) { g_funcDebug = cb; }
