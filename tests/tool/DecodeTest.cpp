// The text decoder's one event per line and what reads it: the values as a
// tree (read by value, printed in both forms), the "Id" read one way, and
// the report's collector, NMEA positions and thinning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bind/Values.h"
#include "decode/TextDecoder.h"
#include "report/Charts.h"
#include "report/Collector.h"
#include "report/Nmea.h"
#include "report/Page.h"
#include "report/Thin.h"
#include "text/LogSink.h"
#include "text/Json.h"
#include "text/ValueTree.h"

namespace {

using namespace aptool;
using Kind = DecodedLine::Kind;
using capture::Dir;

// What a test keeps of an event (the event itself lives only during the call).
struct Seen {
    Kind kind;
    long line;
    int id;
    Dir dir;
    bool undirected, shown;
    std::string clock, raw, name, json, why;
    double time;
    Reason reason;
    double probe;      // the number at the case's path of the first delivery's values
    std::string text;  // the text there
};

struct Listening {
    explicit Listening(TextDecoder &d, std::string path = "") : path_(std::move(path)) {
        d.SetQuiet();
        d.Listen([this](const DecodedLine &l) {
            Seen s{l.kind, l.line, l.id, l.dir, l.undirected, l.shown, std::string(l.clock), std::string(l.raw),
                   "", "", "", l.time, l.drop.reason, NAN, ""};
            if (!l.deliveries.empty()) {
                const Delivery &d = l.deliveries.front();
                s.name = d.name;
                s.json = d.values.Json();
                s.probe = d.values.Path(path_).Number();
                s.text = std::string(d.values.Path(path_).Text());
            }
            if (l.kind == Kind::Dropped) s.why = l.drop.why;
            seen.push_back(std::move(s));
        });
    }
    std::string path_;
    std::vector<Seen> seen;
};

TEST(DecodedLine, EachLineIsOneEventWithItsValues) {
    struct Case {
        const char *line;
        Kind kind;
        int id;
        const char *name;  // the first delivery's
        const char *path;  // into its values
        double number;     // there (NaN: none)
        const char *text;  // there, or a part of the drop's words
    } cases[] = {
        {"  # a comment", Kind::Skipped, 0, "", "", NAN, ""},
        {R"({"Id":30606,"Speed":27.5})", Kind::Delivered, 30606, "AProtocolSpeedRcv", "speed", 27.5, ""},
        {R"({"Id":30409,"Type":2,"CurRoadName":"学院路","NextDis":350})", Kind::Delivered, 30409,
         "AProtocolTBTNotify", "info.u32SegmentRemainDis", 350, ""},
        {R"({"Id":30409,"Type":2,"CurRoadName":"学院路"})", Kind::Delivered, 30409, "AProtocolTBTNotify",
         "info.szCurRoadName", NAN, "学院路"},
        // one handler for two identifiers: the text says which
        {R"({"Id":30500,"Ret":0,"Data":[{"PoiName":"A"}]})", Kind::Delivered, 30500, "AProtocolSearchResultRcv",
         "list.0.szName", NAN, "A"},
        {R"({"Id":"30501","Ret":0,"Data":[]})", Kind::Delivered, 30501, "AProtocolSearchResultRcv", "ret", 0, ""},
        {R"({"Id":30603,"Ret":0,"Data":[{"Type":0,"Number":2,"CNo":39}]})", Kind::Delivered, 30603,
         "AProtocolSatlliteInfoRcv", "info.stData.0.n32CNo", 39, ""},
        {"(1.5) out {\"Id\":40106,\"Speed\":1.25,\"TimeStamp\":3}", Kind::Delivered, 40106, "AProtocolSpeedNotify",
         "Speed", 1.25, ""},
        {"not json", Kind::Dropped, 0, "", "", NAN, "not JSON (json-c: "},
        {"null", Kind::Dropped, 0, "", "", NAN, "not a JSON object but null"},
        {R"({"Id":null})", Kind::Dropped, 0, "", "", NAN, "its \"Id\" is null"},
        {R"({"Id":40000,"UUID":"x"})", Kind::Dropped, 40000, "", "", NAN, "(an outbound identifier)"},
        {"(2) out {\"Id\":40402,\"IsGuide\":\"x\"}", Kind::Dropped, 40402, "", "", NAN,
         "\"IsGuide\" is a text, not an integer"},
        {"(x) in {}", Kind::Dropped, 0, "", "", NAN, "a timed record whose time \"x\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TextDecoder d(false, false);
        Listening l(d, c.path);
        const std::string line = c.line;
        d.OneLine(line.c_str(), line.size(), "cap", 7);
        ASSERT_EQ(l.seen.size(), 1u);
        const Seen &s = l.seen[0];
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.id, c.id);
        EXPECT_EQ(s.line, 7);
        EXPECT_EQ(s.raw, c.line);
        EXPECT_EQ(s.name, c.name);
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(s.probe)) << s.probe;
        } else {
            EXPECT_EQ(s.probe, c.number);
        }
        if (c.kind == Kind::Dropped) {
            EXPECT_NE(s.why.find(c.text), std::string::npos) << s.why;
        } else {
            EXPECT_EQ(s.text, c.text);
        }
    }
}

TEST(DecodedLine, TimeDirectionAndTheLinesNeverRead) {
    TextDecoder d(false, false);
    Listening l(d);
    const std::string timed = "(0001716013788.250) out {\"Id\":40402,\"IsGuide\":1}";
    d.OneLine(timed.c_str(), timed.size(), "a", 1);
    d.Unread(Reason::TooLong, TooLongWhy(10), "a", 2);
    const std::string bad = "(1) sideways {}";
    d.OneLine(bad.c_str(), bad.size(), "a", 3);
    ASSERT_EQ(l.seen.size(), 3u);
    EXPECT_EQ(l.seen[0].clock, "0001716013788.250");
    EXPECT_DOUBLE_EQ(l.seen[0].time, 1716013788.25);
    EXPECT_EQ(l.seen[0].dir, Dir::Out);
    EXPECT_EQ(l.seen[0].json, R"({"IsGuide":1})");
    // a line over the limit is its own event, with its own number
    EXPECT_EQ(l.seen[1].kind, Kind::Dropped);
    EXPECT_EQ(l.seen[1].reason, Reason::TooLong);
    EXPECT_EQ(l.seen[1].line, 2);
    EXPECT_TRUE(l.seen[1].raw.empty());
    EXPECT_TRUE(l.seen[1].undirected);
    EXPECT_EQ(l.seen[2].reason, Reason::Malformed);
    EXPECT_TRUE(l.seen[2].undirected);
    EXPECT_TRUE(l.seen[2].clock.empty());
    const TextDecoder::Counts c = d.counts();
    EXPECT_EQ(c.read, 3);
    EXPECT_EQ(c.delivered, 1);
    EXPECT_EQ(c.dropped, 2);
}

TEST(DecodedLine, TheFiltersMarkWhatTheyHideAndAListenerStillGetsIt) {
    DecodeFilter f = DecodeFilter::Parse("30606", "in");
    TextDecoder d(false, false, f);
    Listening l(d, "IsGuide");
    for (const char *line : {R"({"Id":30606,"Speed":1})", R"({"Id":30900,"HeartBeat":1})",
                             "(1) out {\"Id\":40402,\"IsGuide\":1}", R"({"Id":40000})"}) {
        const std::string s = line;
        d.OneLine(s.c_str(), s.size(), "f", 1);
    }
    ASSERT_EQ(l.seen.size(), 4u);
    EXPECT_TRUE(l.seen[0].shown);
    EXPECT_FALSE(l.seen[1].shown);
    EXPECT_EQ(l.seen[1].kind, Kind::Delivered);
    // the other direction is decoded all the same, for the listener
    EXPECT_FALSE(l.seen[2].shown);
    EXPECT_EQ(l.seen[2].probe, 1);
    EXPECT_FALSE(l.seen[3].shown);
    EXPECT_EQ(l.seen[3].kind, Kind::Dropped);
    const TextDecoder::Counts c = d.counts();
    EXPECT_EQ(c.delivered, 1);
    EXPECT_EQ(c.filtered, 3);
    EXPECT_EQ(c.dropped, 0);
}

// ---- the value tree ----------------------------------------------------------

std::string Printed(Out::Form form, const tagSTGuideInfo &g) {
    Out o(form);
    Emit(o, g);
    return o.str();
}

// The text form leaves out what holds the record's default, which is not
// always zero; JSON shows every field.
TEST(ValueTree, TheTextFormLeavesOutWhatHoldsItsDefault) {
    tagSTGuideInfo g{};
    const std::string defaults = Printed(Out::Form::Text, g);
    EXPECT_EQ(defaults.find("u32SapaType"), std::string::npos) << defaults;
    g.u32SapaType = 0;  // its default is 1
    g.u32TotalRemainDis = 12;
    const std::string text = Printed(Out::Form::Text, g);
    EXPECT_NE(text.find("u32SapaType=0"), std::string::npos) << text;
    EXPECT_NE(text.find("u32TotalRemainDis=12"), std::string::npos) << text;
    EXPECT_EQ(text.find("u32CarSpeed"), std::string::npos) << text;
    const std::string json = Printed(Out::Form::Json, g);
    EXPECT_NE(json.find("\"u32SapaType\":0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"u32CarSpeed\":0"), std::string::npos) << json;

    tagSTSatlliteInfo s{};
    s.stData[1].n32CNo = 40;
    Out o(Out::Form::Text);
    Emit(o, s);
    EXPECT_EQ(o.str(), "{stData=[{} {n32CNo=40} +22 empty]}");
}

TEST(ValueTree, ValuesAreReadAsValues) {
    ValueTree t;
    t.BeginObject();
    t.Key("f");
    t.Real(0.1f);
    t.Key("list");
    t.BeginArray();
    t.Int(-3);
    t.Text("a\xff", 2);
    t.BeginObject();
    t.Key("n");
    t.UInt(7);
    t.EndObject();
    t.EndArray();
    t.Key("nan");
    t.Real(std::nan(""));
    t.Key("none");
    t.Null();
    t.EndObject();
    const Value v = t.At(0);
    EXPECT_EQ(v.Size(), 4u);
    EXPECT_EQ(v.Member("f").Number(), 0.1);  // the float as its printed text reads
    EXPECT_EQ(v.Path("list.0").Number(), -3);
    EXPECT_EQ(v.Path("list.1").Text(), "a\xff");
    EXPECT_EQ(v.Path("list.2.n").Number(), 7);
    EXPECT_FALSE(v.Path("list.3"));
    EXPECT_FALSE(v.Path("f.x"));
    EXPECT_TRUE(std::isnan(v.Path("list.1").Number()));
    EXPECT_TRUE(v.Member("none").IsNull());
    std::vector<std::string> names;
    for (Value m = v.First(); m; m = m.Next()) names.emplace_back(m.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"f", "list", "nan", "none"}));
    EXPECT_FALSE(v.Path("list.2").Next());
    EXPECT_EQ(v.Json(), R"({"f":0.1,"list":[-3,"a\udcff",{"n":7}],"nan":"NaN","none":null})");
    Out text(Out::Form::Text);
    v.Write(text);
    EXPECT_EQ(text.str(), R"({f=0.1 list=[-3 "a\xff" {n=7}] nan=NaN none=NULL})");
}

TEST(ValueTree, PrintsAsComparesAsPrinted) {
    ValueTree t;
    t.Real(0.0);
    t.Real(-0.0);
    t.Real(std::nan(""));
    t.Real(-std::nan(""));
    t.Text("x", 1);
    t.Text("y", 1);
    EXPECT_FALSE(t.PrintsAs(0, t.At(1)));  // "0" and "-0"
    EXPECT_TRUE(t.PrintsAs(2, t.At(3)));   // both "NaN"
    EXPECT_FALSE(t.PrintsAs(4, t.At(5)));
    EXPECT_TRUE(t.PrintsAs(4, t.At(4)));
    EXPECT_FALSE(t.PrintsAs(0, Value()));
}

// ---- the "Id" ----------------------------------------------------------------

TEST(ReadId, OneRuleAsTheDispatcherReadsIt) {
    using Is = TextId::Is;
    struct Case {
        const char *text;
        Is is;
        int id;
    } cases[] = {
        {R"({"Id":30409})", Is::Integer, 30409},
        {R"({"Id":1,"Id":30900})", Is::Integer, 30900},  // the last one written
        {R"({"Id":"30500abc"})", Is::Other, 30500},
        {R"({"Id":30606.9})", Is::Other, 30606},
        {R"({"Id":NaN})", Is::Other, 0},
        {R"({"Id":99999999999})", Is::Integer, 2147483647},
        {R"({"Id":true})", Is::Other, 1},
        {R"({"Id":null})", Is::Null, 0},
        {R"({"id":30409})", Is::Missing, 0},
        {"[30409]", Is::NotObject, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const JsonPtr root(json_tokener_parse(c.text));
        ASSERT_TRUE(root);
        const TextId t = ReadId(root.get());
        EXPECT_EQ(t.is, c.is);
        EXPECT_EQ(t.id, c.id);
        EXPECT_EQ(t.Present(), c.is == Is::Integer || c.is == Is::Other);
    }
    EXPECT_EQ(ReadId(nullptr).is, Is::NotObject);
}

// ---- the report's pieces ---------------------------------------------------------

TEST(ReportNmea, PositionsOfFixesOnly) {
    struct Case {
        const char *sentence;
        bool position;
        double lon, lat;
    } cases[] = {
        {"$GPRMC,063011.00,A,3958.8299,N,11621.3716,E,0.00,0.0,180524,,,A*6A", true, 116.35619333, 39.98049833},
        {"$GPRMC,063011.00,A,3958.8299,N,11621.3716,E,0.00,0.0,180524,,,A*6a", true, 116.35619333, 39.98049833},
        {"$GPRMC,063011.00,A,3958.8299,N,11621.3716,E,0.00,0.0,180524,,,A*6B", false, 0, 0},  // checksum
        {"$GPRMC,063011.00,A,3958.8299,S,11621.3716,W,0.00,0.0,180524,,,A", true, -116.35619333, -39.98049833},
        {"$GPRMC,062951.00,V,,,,,,,180524,,,N*7E", false, 0, 0},             // void
        {"$GPGGA,062951.00,,,,,0,00,99.99,,,,,,*6F", false, 0, 0},          // no fix
        {"$GPGGA,063011.00,3958.8299,N,11621.3716,E,1,08,1.0,50.0,M,,M,,", true, 116.35619333, 39.98049833},
        {"$GPGGA,063011.00,3958.8299,X,11621.3716,E,1,08,1.0,50.0,M,,M,,", false, 0, 0},  // hemisphere
        {"$GPGSV,1,1,00", false, 0, 0},
        {"GPRMC,063011.00,A,3958.8299,N,11621.3716,E", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence);
        double lon = 0, lat = 0;
        EXPECT_EQ(report::NmeaPosition(c.sentence, lon, lat), c.position);
        if (!c.position) continue;
        EXPECT_NEAR(lon, c.lon, 1e-7);
        EXPECT_NEAR(lat, c.lat, 1e-7);
    }
}

TEST(ReportThin, PeaksSurviveAndFewPointsStay) {
    std::vector<report::Point> pts;
    for (int i = 0; i < 10000; ++i) pts.push_back({static_cast<double>(i), i == 4321 ? 1e6 : i == 777 ? -1e6 : 1.0});
    const std::vector<report::Point> thin = report::Thin(pts, 100);
    EXPECT_LE(thin.size(), 200u);
    bool high = false, low = false;
    for (std::size_t i = 0; i < thin.size(); ++i) {
        high = high || thin[i].v == 1e6;
        low = low || thin[i].v == -1e6;
        if (i) {
            EXPECT_LT(thin[i - 1].x, thin[i].x);  // in their order
        }
    }
    EXPECT_TRUE(high && low);
    pts.resize(200);
    EXPECT_EQ(report::Thin(pts, 100).size(), 200u);

    const std::vector<report::Point> spaced = report::Spaced(pts, 30);
    EXPECT_LE(spaced.size(), 31u);
    EXPECT_EQ(spaced.back().x, pts.back().x);
    EXPECT_EQ(report::Spaced(pts, 500).size(), 200u);
}

// The collector closes each line with its own event: a line over the limit
// counts with its own number, a road only when it changes, and the lines
// before the first time stand at it.
TEST(ReportCollector, EachLineIsCollectedWhenItsEventComes) {
    TextDecoder d(false, false);
    report::Collector c(3);
    d.SetQuiet();
    d.Listen([&c](const DecodedLine &l) { c.Take(l); });
    const char *lines[] = {
        R"({"Id":30606,"Speed":10})",
        "# a comment",
        "(100) in {\"Id\":30409,\"Type\":2,\"CurRoadName\":\"A\",\"NextDis\":350}",
        "(101) in {\"Id\":30409,\"Type\":2,\"CurRoadName\":\"A\",\"NextDis\":300}",
        "(102) in {\"Id\":30409,\"Type\":2,\"CurRoadName\":\"B\",\"NextDis\":250}",
        "(103) out {\"Id\":40106,\"Speed\":2.5,\"TimeStamp\":3}",
    };
    long n = 0;
    for (const char *line : lines) {
        const std::string s = line;
        d.OneLine(s.c_str(), s.size(), "cap", ++n);
    }
    d.Unread(Reason::TooLong, TooLongWhy(10), "other", 1);
    c.Done();
    const report::Findings &f = c.findings();
    EXPECT_EQ(f.lines, 7);
    EXPECT_TRUE(f.timed);
    EXPECT_EQ(f.first, 100);
    EXPECT_EQ(f.last, 103);
    ASSERT_EQ(f.speed.series[0].pts.size(), 1u);
    EXPECT_EQ(f.speed.series[0].pts[0].x, 100);  // retimed to the first time
    EXPECT_EQ(f.speed.series[0].pts[0].v, 10);
    ASSERT_EQ(f.speed.series[1].pts.size(), 1u);
    EXPECT_EQ(f.speed.series[1].pts[0].v, 2.5);
    ASSERT_EQ(f.route.series[1].pts.size(), 3u);
    EXPECT_EQ(f.route.series[1].pts[2].v, 250);
    std::vector<std::string> events;
    for (const report::Event &e : f.events) events.push_back(e.what + " " + f.files[static_cast<std::size_t>(e.file)] + ":" + std::to_string(e.line) + " " + e.values);
    EXPECT_EQ(events, (std::vector<std::string>{"road cap:3 {\"szCurRoadName\":\"A\"}", "road cap:5 {\"szCurRoadName\":\"B\"}",
                                                "dropped: longer than the line limit other:1 longer than 10 bytes (--max-line)"}));
    const auto counts = [&](Dir dir, int id) { return f.perId.at({dir, id}); };
    EXPECT_EQ(counts(Dir::In, 30409).delivered, 3);
    EXPECT_EQ(counts(Dir::Out, 40106).read, 1);
    EXPECT_EQ(counts(Dir::In, 0).dropped, 1);
    EXPECT_EQ(f.inX.size(), 5u);
    EXPECT_EQ(f.outX.size(), 1u);
}

// Lines of captures (file, text) through a decoder into a collector.
struct Collected {
    TextDecoder d{false, false};
    report::Collector c{3};
    // `done`: laid out (Done()), not kept as parts
    explicit Collected(const std::vector<std::pair<std::string, std::string>> &lines, bool done = true) {
        d.SetQuiet();
        d.Listen([this](const DecodedLine &l) { c.Take(l); });
        std::map<std::string, long> n;
        for (const auto &[file, text] : lines) d.OneLine(text.c_str(), text.size(), file.c_str(), ++n[file]);
        if (done) c.Done();
    }
};

std::string Speed(double t, int v) {
    char clock[40];
    std::snprintf(clock, sizeof clock, "(%.3f)", t);
    return clock + std::string(" in {\"Id\":30606,\"Speed\":") + std::to_string(v) + "}";
}

// A clock that boots at 1970, is set from GPS and steps an hour back: each
// stretch stands after the one before, every value kept in order, the
// steps named, and neither a gap.
TEST(ReportCollector, ClockStepsKeepEveryValueInOrder) {
    std::vector<std::pair<std::string, std::string>> lines;
    const double starts[] = {5, 1716013788, 1716013788 - 3600 + 10};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 10; ++i) lines.push_back({"cap", Speed(starts[s] + i, s * 10 + i)});
    const Collected got(lines);
    const report::Findings &f = got.c.findings();
    const std::vector<report::Point> &pts = f.speed.series[0].pts;
    ASSERT_EQ(pts.size(), 30u);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].v, static_cast<double>(i));  // none lost, none moved
        if (i) {
            EXPECT_LE(pts[i - 1].x, pts[i].x);
        }
    }
    EXPECT_EQ(f.lastX - f.firstX, 27);  // nine seconds a stretch
    ASSERT_EQ(f.stretches.size(), 3u);
    EXPECT_TRUE(f.stretches[1].step && f.stretches[2].step);
    EXPECT_EQ(f.stretches[1].line, 11);
    EXPECT_EQ(f.stretches[2].from, 1716013797);
    EXPECT_EQ(report::TimeAt(f, pts[25].x), starts[2] + 5);
    EXPECT_TRUE(f.gaps.empty());
    EXPECT_EQ(f.first, 5);
    EXPECT_EQ(f.last, 1716013797);
}

// Two records 10^11 s apart (the decoder takes no later time): a step,
// not a span to count in seconds.
TEST(ReportCollector, RecordsFarApartCostNothing) {
    const Collected got({{"cap", Speed(1, 1)}, {"cap", Speed(1e11 + 1, 2)}});
    const report::Findings &f = got.c.findings();
    ASSERT_EQ(f.speed.series[0].pts.size(), 2u);
    ASSERT_EQ(f.stretches.size(), 2u);
    EXPECT_TRUE(f.stretches[1].step);
    EXPECT_EQ(f.lastX, f.firstX);
    const report::Chart link = report::LinkChart(f);
    EXPECT_LE(link.series[0].pts.size(), 2u);
}

// Captures stand in time order whatever the order they were read in, and
// silence between them is no gap.
TEST(ReportCollector, CapturesStandInTimeOrder) {
    const std::vector<std::pair<std::string, std::string>> monday = {{"monday", Speed(1000, 1)}, {"monday", Speed(1001, 2)}},
                                                           tuesday = {{"tuesday", Speed(100000, 3)}, {"tuesday", Speed(100001, 4)}};
    std::vector<std::pair<std::string, std::string>> both = tuesday, other = monday;
    both.insert(both.end(), monday.begin(), monday.end());
    other.insert(other.end(), tuesday.begin(), tuesday.end());
    const Collected a(both), b(other);
    for (const Collected *c : {&a, &b}) {
        const report::Findings &f = c->c.findings();
        EXPECT_EQ(f.files, (std::vector<std::string>{"monday", "tuesday"}));
        std::vector<double> vs, xs;
        for (const report::Point &p : f.speed.series[0].pts) vs.push_back(p.v), xs.push_back(p.x);
        EXPECT_EQ(vs, (std::vector<double>{1, 2, 3, 4}));
        EXPECT_EQ(xs, (std::vector<double>{1000, 1001, 100000, 100001}));  // their own times: they do not overlap
        EXPECT_TRUE(f.gaps.empty());
    }
}

// Parts handed from one collector to another (report -j) are the parts
// read: captures collected apart and added in their order give the page of
// one collector that read them all, their clock step, drop, road and
// counts per identifier too; bytes cut short anywhere, or with more after
// them, are refused and nothing of them taken.
TEST(ReportCollector, PartsHandedOverAreThePartsRead) {
    std::vector<std::pair<std::string, std::string>> monday, tuesday;
    for (int i = 0; i < 4; ++i) monday.push_back({"monday", Speed(1000 + i, i)});
    monday.push_back({"monday", Speed(5, 9)});  // the clock steps back
    monday.push_back({"monday", "not json"});
    tuesday.push_back({"tuesday", "(100000) in {\"Id\":30409,\"Type\":2,\"CurRoadName\":\"A\",\"NextDis\":350}"});
    tuesday.push_back({"tuesday", Speed(100001, 4)});
    std::vector<std::pair<std::string, std::string>> both = monday;
    both.insert(both.end(), tuesday.begin(), tuesday.end());
    const Collected whole(both), first(monday, false), second(tuesday, false);

    report::Collector joined(3);
    const std::string saved = first.c.Saved();
    for (std::size_t n = 0; n < saved.size(); ++n) ASSERT_FALSE(joined.Add(std::string_view(saved).substr(0, n))) << n;
    EXPECT_FALSE(joined.Add(saved + '\0'));
    ASSERT_TRUE(joined.Add(saved));
    ASSERT_TRUE(joined.Add(second.c.Saved()));
    joined.Done();
    const report::Findings &f = joined.findings();
    EXPECT_EQ(f.lines, 8);
    EXPECT_EQ(f.stretches.size(), 3u);
    EXPECT_EQ(f.events.size(), 2u);
    const Tally::Counts counts = whole.d.counts();
    const std::vector<std::string> files = {"monday", "tuesday"};
    EXPECT_EQ(report::WritePage(f, counts, files, "", ""), report::WritePage(whole.c.findings(), counts, files, "", ""));
}

}  // namespace

// The library's failure lines, told from its receipts by their formats: a
// received text quoted in a receipt does not make it a failure.
TEST(LibraryLog, FailureLinesByTheirFormats) {
    struct Case {
        const char *text;
        bool failure;
    } cases[] = {
        {"Vela Rcv HearBeat Failed : Callback Unregister", true},
        {"Vela Rcv Open NetWork Setting Failed : Callback Unregister", true},
        {"Vela Rcv SetDest Failed : ErrCode(3)", true},
        {"Vela Snd UUID Failed : Length Beyond 64", true},
        {"Vela Snd UUID Failed : Memory Malloc", true},
        {"Vela Rcv Nema Ok : ($GPGGA,1)", false},
        {"Vela Rcv NaviText Ok : (a Failed : b)", false},
        {"Vela Rcv Unreg OK : (1) Failed : x", false},
        {"Vela Rcv Speed Ok : 12.5", false},
        {"something Failed : else", false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsLibraryFailure(c.text), c.failure) << c.text;
}
