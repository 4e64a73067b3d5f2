// Destinations and routes: the two json-c builders, the four template
// builders, and 30400, 30402, 30403, 30406, 30411, 30413, 30414 from the
// dispatcher to the callback, with their lines and levels.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "GuideTestSupport.h"

namespace {

using guidetest::GuideTest;

// ExpectLines compares this with the source file stored in each log record, so moving a handler to
// another source file changes what these tests expect.
const char kGuideFile[] = "func/AProtocolGuide.cpp";

// ---- builders -----------------------------------------------------------------

void Put(char *field, std::size_t size, const std::string &text) {
    // Zeroing first leaves NULs behind a short text and wipes what an earlier call left. A text as
    // long as the array, or longer, fills it to the last byte and leaves no terminator: "Home" in
    // the 190-byte Name is followed by 186 zeros, while 190 characters are followed by none.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

// The values differ from one another and from the defaults, so a swapped or forgotten member shows
// in the text. The floats are not all exact: 116.397f prints as 116.397003 and 39.908f as
// 39.908001, which is what the expected texts below contain.
void FillAll(tagSTGPoiDestInfo &r) {
    Put(r.Name, sizeof r.Name, "Home");
    r.Lon = 116.397f;
    r.Lat = 39.908f;
    r.IsEncrypt = true;  // never sent
    r.ShowLon = 116.5f;
    r.ShowLat = -39.25f;
    r.ShowIsEncrypt = true;  // never sent
    r.Policy = 2;
    r.MidWay = true;
    Put(r.PoiId, sizeof r.PoiId, "B000A");
    // Quote, slash and tab are the characters that need escaping; json-c writes them as \", \/ and
    // \t.
    Put(r.Addr, sizeof r.Addr, "No. 1 \"Main\" St/2\t");
    r.PoiType = 3;
    Put(r.TypeCode, sizeof r.TypeCode, "150700");
    r.CoordType = 1;
}

// Every text filling its whole array, without a NUL.
void FillArrays(tagSTGPoiDestInfo &r) {
    std::memset(r.Name, 'n', sizeof r.Name);
    std::memset(r.PoiId, 'i', sizeof r.PoiId);
    std::memset(r.Addr, 'a', sizeof r.Addr);
    std::memset(r.TypeCode, 't', sizeof r.TypeCode);
    // Being non-zero matters: on a little-endian machine a read that ran over the sixteen bytes of
    // TypeCode would pick up the 7 and not stop there at a NUL.
    r.CoordType = 7;  // right behind TypeCode's bytes
}

// Leaves the record as its constructor made it, which puts Policy at -1 and PoiType at 99 in the
// expected texts.
void Defaults(tagSTGPoiDestInfo &) {}

void NameOnly(tagSTGPoiDestInfo &r) { Put(r.Name, sizeof r.Name, "Park"); }
void PoiIdOnly(tagSTGPoiDestInfo &r) { Put(r.PoiId, sizeof r.PoiId, "X9"); }
void Extremes(tagSTGPoiDestInfo &r) {
    r.Policy = INT_MIN;
    r.PoiType = INT_MAX;
    r.CoordType = -1;
    // Negative zero keeps its sign when printed, so the expected text has -0.000000 for Lon and
    // 0.000000 for the untouched Lat.
    r.Lon = -0.0f;
}

// The lengths repeat the sizes of the record's arrays, 190 for the three long texts and 16 for
// TypeCode. They are written as numbers, so they have to follow if the arrays change.
const std::string n190(190, 'n'), i190(190, 'i'), a190(190, 'a'), t16(16, 't');

TEST(GuideBuilders, DestSetReqSendsItsFourteenMembersInOrder) {
    struct Case {
        const char *what;
        void (*fill)(tagSTGPoiDestInfo &);
        std::string text;
    };
    // Several members are named unlike their fields: Policy goes out as RoutingPolicy, CoordType
    // as Dev and Name as PoiName. MidWay is a bool in the record but a number in the text, and
    // IsGuide is 1 in each case with no record field behind it. Spacing and member order are part
    // of the comparison.
    const Case cases[] = {
        {"defaults", Defaults,
         R"({ "Id": 40400, "PoiName": "", "Lon": 0.000000, "Lat": 0.000000, "PoiId": "", "ShowLon": 0.000000, )"
         R"("ShowLat": 0.000000, "MidWay": 0, "RoutingPolicy": -1, "PoiType": 99, "Addr": "", "TypeCode": "", )"
         R"("IsGuide": 1, "Dev": 0 })"},
        {"every field", FillAll,
         R"({ "Id": 40400, "PoiName": "Home", "Lon": 116.397003, "Lat": 39.908001, "PoiId": "B000A", )"
         R"("ShowLon": 116.500000, "ShowLat": -39.250000, "MidWay": 1, "RoutingPolicy": 2, "PoiType": 3, )"
         R"("Addr": "No. 1 \"Main\" St\/2\t", "TypeCode": "150700", "IsGuide": 1, "Dev": 1 })"},
        {"extreme numbers", Extremes,
         R"({ "Id": 40400, "PoiName": "", "Lon": -0.000000, "Lat": 0.000000, "PoiId": "", "ShowLon": 0.000000, )"
         R"("ShowLat": 0.000000, "MidWay": 0, "RoutingPolicy": -2147483648, "PoiType": 2147483647, "Addr": "", )"
         R"("TypeCode": "", "IsGuide": 1, "Dev": -1 })"},
        {"texts filling their arrays stop at the array's end", FillArrays,
         R"({ "Id": 40400, "PoiName": ")" + n190 + R"(", "Lon": 0.000000, "Lat": 0.000000, "PoiId": ")" + i190 +
             R"(", "ShowLon": 0.000000, "ShowLat": 0.000000, "MidWay": 0, "RoutingPolicy": -1, "PoiType": 99, )"
             R"("Addr": ")" + a190 + R"(", "TypeCode": ")" + t16 + R"(", "IsGuide": 1, "Dev": 7 })"},
    };
    for (const Case &c : cases) {
        // A new record for each case, because the fill functions touch only some fields and would
        // otherwise inherit values from the case before.
        tagSTGPoiDestInfo rec;
        c.fill(rec);
        Built b = Build([&] { return AProtocolDestSetReq(&rec); });
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        if (allochook::Available()) {
            // The json-c builders return a block of exactly the text and its NUL, unlike the
            // template builders, whose blocks have a fixed size.
            EXPECT_EQ(b.block, b.text.size() + 1) << c.what;
        }
    }
}

TEST(GuideBuilders, PoiImportReqSendsNameAndIdOnlyWhenNotEmpty) {
    // Together with Id these six make the seven members that are sent in each case. PoiName and
    // PoiId follow behind them, in that order, when they hold text.
    const std::string seven =
        R"("Lon": 0.000000, "Lat": 0.000000, "ShowLon": 0.000000, "ShowLat": 0.000000, "RoutingPolicy": -1, )"
        R"("PoiType": 99)";
    struct Case {
        const char *what;
        void (*fill)(tagSTGPoiDestInfo &);
        int selector;
        std::string text;
    };
    // The selector is a plain test for zero: 0 gives identifier 40408, and 1, 5, -1 and INT_MIN
    // give 40412. With "Park" in Name and PoiId empty, the text ends in PoiName and has no PoiId
    // key, not even one with an empty value.
    const Case cases[] = {
        {"defaults, selector 0", Defaults, 0, R"({ "Id": 40408, )" + seven + " }"},
        {"defaults, selector 5", Defaults, 5, R"({ "Id": 40412, )" + seven + " }"},
        {"defaults, selector -1", Defaults, -1, R"({ "Id": 40412, )" + seven + " }"},
        {"defaults, selector INT_MIN", Defaults, INT_MIN, R"({ "Id": 40412, )" + seven + " }"},
        {"name only", NameOnly, 0, R"({ "Id": 40408, )" + seven + R"(, "PoiName": "Park" })"},
        {"id only", PoiIdOnly, 1, R"({ "Id": 40412, )" + seven + R"(, "PoiId": "X9" })"},
        {"every field: no MidWay, Addr, TypeCode, Dev or IsGuide", FillAll, 0,
         R"({ "Id": 40408, "Lon": 116.397003, "Lat": 39.908001, "ShowLon": 116.500000, "ShowLat": -39.250000, )"
         R"("RoutingPolicy": 2, "PoiType": 3, "PoiName": "Home", "PoiId": "B000A" })"},
        {"texts filling their arrays stop at the array's end", FillArrays, 0,
         R"({ "Id": 40408, )" + seven + R"(, "PoiName": ")" + n190 + R"(", "PoiId": ")" + i190 + R"(" })"},
    };
    for (const Case &c : cases) {
        tagSTGPoiDestInfo rec;
        c.fill(rec);
        Built b = Build([&] { return AProtocolPoiImportReq(&rec, c.selector); });
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        if (allochook::Available()) {
            EXPECT_EQ(b.block, b.text.size() + 1) << c.what;
        }
    }
}

TEST(GuideBuilders, JsonBuildersFailWholeWhenMemoryRunsOut) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // Different records lead through different steps: empty texts, all texts filled, and a name
    // without an id. A failure can so strike at members that one record alone would not reach.
    void (*fills[])(tagSTGPoiDestInfo &) = {Defaults, FillAll, NameOnly};
    for (auto fill : fills) {
        tagSTGPoiDestInfo rec;
        fill(rec);
        // The count must be above zero, or no failure was tried and the check would pass for
        // nothing. The exact number depends on json-c's own allocations and is left open.
        EXPECT_GT(ExpectNullOnEveryAllocationFailure([&] { return AProtocolDestSetReq(&rec); }), 0);
        EXPECT_GT(ExpectNullOnEveryAllocationFailure([&] { return AProtocolPoiImportReq(&rec, 0); }), 0);
        EXPECT_GT(ExpectNullOnEveryAllocationFailure([&] { return AProtocolPoiImportReq(&rec, 3); }), 0);
    }
}

// Exists for the tests that read the log, which the plain GuideBuilders tests have no fixture for.
class GuideBuilderLog : public GuideTest {};

TEST_F(GuideBuilderLog, JsonBuildersGiveNullForANullRecordSilently) {
    allochook::Scope scope;
    EXPECT_EQ(AProtocolDestSetReq(nullptr), nullptr);
    EXPECT_EQ(AProtocolPoiImportReq(nullptr, 0), nullptr);
    EXPECT_EQ(AProtocolPoiImportReq(nullptr, 1), nullptr);
    if (allochook::Available()) {
        EXPECT_EQ(allochook::Live(), 0);
    }
    EXPECT_TRUE(Lines().empty());
}

TEST(GuideBuilders, TemplatesCarryTheirArgumentUnchangedInTheirBlock) {
    struct Case {
        const char *what;
        char *(*build)(int);
        int arg;
        const char *text;
        std::size_t block;
    };
    // The argument is neither clamped nor checked: IsGuide goes out as -2147483648 if that is what
    // comes in. These texts have no spaces, unlike those of the json-c builders. The longest here,
    // go office with INT_MIN, takes 34 characters and a NUL of its 128 bytes; the route preference
    // uses a 64-byte block.
    const Case cases[] = {
        {"go home", AProtocolGoHomeReq, 0, R"({"Id":40402,"IsGuide":0})", 128},
        {"go home", AProtocolGoHomeReq, 1, R"({"Id":40402,"IsGuide":1})", 128},
        {"go office", AProtocolGoOfficeReq, 1, R"({"Id":40403,"IsGuide":1})", 128},
        {"go office", AProtocolGoOfficeReq, INT_MIN, R"({"Id":40403,"IsGuide":-2147483648})", 128},
        {"waypoints", AProtocolRepalceMidWayPoints, 1, R"({"Id":40410,"ReplaceMidPoint":1})", 128},
        {"waypoints", AProtocolRepalceMidWayPoints, -1, R"({"Id":40410,"ReplaceMidPoint":-1})", 128},
        {"prefer", AProtocolRoutePreferSet, 3, R"({"Id":40413,"Prefer":3})", 64},
        {"prefer", AProtocolRoutePreferSet, INT_MAX, R"({"Id":40413,"Prefer":2147483647})", 64},
    };
    for (const Case &c : cases) {
        Built b = Build([&] { return c.build(c.arg); });
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        if (allochook::Available()) {
            EXPECT_EQ(b.block, c.block) << c.what;
        }
        EXPECT_TRUE(b.zerosBehind) << c.what;
        if (allochook::Available()) {
            // One failed allocation per call fits a template builder that allocates nothing
            // besides its block.
            EXPECT_EQ(ExpectNullOnEveryAllocationFailure([&] { return c.build(c.arg); }), 1) << c.what;
        }
    }
}

// ---- inbound --------------------------------------------------------------------

struct IntSeen {
    int calls = 0;
    int a = 0;
    int b = 0;
};
// The callbacks are plain functions without a context argument, so what they saw has to live in
// globals. SetUp resets them, and the table loops reset the ones they check before each message.
IntSeen g_destSet, g_goHome, g_goOffice, g_setting, g_label, g_prefer;
void OnDestSet(int code) { ++g_destSet.calls; g_destSet.a = code; }
void OnGoHome(int ret) { ++g_goHome.calls; g_goHome.a = ret; }
void OnGoOffice(int ret) { ++g_goOffice.calls; g_goOffice.a = ret; }
void OnSetting(int s) { ++g_setting.calls; g_setting.a = s; }
void OnLabel(int l) { ++g_label.calls; g_label.a = l; }
void OnPrefer(int r, int e) { ++g_prefer.calls; g_prefer.a = r; g_prefer.b = e; }

// The pointer serves the identity check after a direct call. The copy serves the field checks,
// which run after the dispatcher has returned and so must not depend on the record behind the
// pointer still existing.
struct PoiSeen {
    int calls = 0;
    const tagSTGPoiDestInfo *ptr = nullptr;
    tagSTGPoiDestInfo rec;
};
PoiSeen g_poi;
void OnPoi(const tagSTGPoiDestInfo *p) {
    ++g_poi.calls;
    g_poi.ptr = p;
    if (p) g_poi.rec = *p;
}

class GuideDestination : public GuideTest {
protected:
    void SetUp() override {
        GuideTest::SetUp();
        // Runs after the base set-up, which this override hides and therefore has to call itself.
        g_destSet = g_goHome = g_goOffice = g_setting = g_label = g_prefer = IntSeen{};
        g_poi = PoiSeen{};
    }
    void ExpectLines(const std::vector<std::pair<int, std::string>> &want, const std::string &what) {
        // Sizes are asserted first because the loop indexes the log by the expected count. An
        // ASSERT in a helper leaves only the helper, so the calling test goes on to its next case.
        ASSERT_EQ(log.records.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(Level(i), want[i].first) << what;
            EXPECT_EQ(Text(i), want[i].second) << what;
            EXPECT_EQ(log.records[i].file, kGuideFile) << what;
        }
    }
};

TEST_F(GuideDestination, DestinationResultComparesItsCodeAsUnsigned) {
    AProtocolDestSetRcvCbReg(OnDestSet);
    struct Case {
        const char *msg;
        int calls;
        int code;
        std::vector<std::pair<int, std::string>> lines;
    };
    // Ret 0 reaches the callback without a line, 1 logs success at level 1, and everything else
    // logs a failure at level 8. Negative codes fall among the failures because the comparison is
    // unsigned: -1 becomes 4294967295, which is greater than 1, yet it is printed as -1. A
    // missing, null or differently spelled Ret stops the message before callback and log, while
    // "1" and 1.9 both convert to 1.
    const Case cases[] = {
        {R"({"Id":30400,"Ret":0})", 1, 0, {}},
        {R"({"Id":30400,"Ret":1})", 1, 1, {{1, "Vela Rcv SetDest Ok : (1)"}}},
        {R"({"Id":30400,"Ret":2})", 1, 2, {{8, "Vela Rcv SetDest Failed : ErrCode(2)"}}},
        {R"({"Id":30400,"Ret":-1})", 1, -1, {{8, "Vela Rcv SetDest Failed : ErrCode(-1)"}}},
        {R"({"Id":30400,"Ret":2147483647})", 1, INT_MAX, {{8, "Vela Rcv SetDest Failed : ErrCode(2147483647)"}}},
        {R"({"Id":30400,"Ret":-2147483648})", 1, INT_MIN, {{8, "Vela Rcv SetDest Failed : ErrCode(-2147483648)"}}},
        {R"({"Ret":"1","Id":30400})", 1, 1, {{1, "Vela Rcv SetDest Ok : (1)"}}},
        {R"({"Id":30400,"Ret":1.9})", 1, 1, {{1, "Vela Rcv SetDest Ok : (1)"}}},
        {R"({"Id":30400})", 0, 0, {}},
        {R"({"Id":30400,"Ret":null})", 0, 0, {}},
        {R"({"Id":30400,"ret":1,"Err":1})", 0, 0, {}},
    };
    for (const Case &c : cases) {
        g_destSet = IntSeen{};
        log.Clear();
        // The dispatcher returns 1 for handled and dropped messages alike, so the result says
        // nothing about the outcome; the call count and the lines do.
        EXPECT_EQ(AProtocolParase(c.msg), 1) << c.msg;
        EXPECT_EQ(g_destSet.calls, c.calls) << c.msg;
        EXPECT_EQ(g_destSet.a, c.code) << c.msg;
        ExpectLines(c.lines, c.msg);
    }
    // Called directly with the largest code: an error, printed signed.
    log.Clear();
    // This handler returns 0, while the go-home and go-office handlers below return 1. The
    // callback takes an int, so the largest unsigned code arrives as -1.
    EXPECT_EQ(AProtocolDestSetResultResponse(0xFFFFFFFFu), 0);
    EXPECT_EQ(g_destSet.a, -1);
    ExpectLines({{8, "Vela Rcv SetDest Failed : ErrCode(-1)"}}, "direct");
    log.Clear();
    EXPECT_EQ(AProtocolDestSetResultResponse(1u), 0);
    ExpectLines({{1, "Vela Rcv SetDest Ok : (1)"}}, "direct 1");
    // Without a callback only the failure line, whatever the code.
    AProtocolDestSetRcvCbReg(nullptr);
    // Ret 1 would be a success with a callback in place. Here it gives the same level 8 line as
    // Ret 2, so the callback is tested before the code.
    for (const char *msg : {R"({"Id":30400,"Ret":1})", R"({"Id":30400,"Ret":2})"}) {
        log.Clear();
        EXPECT_EQ(AProtocolParase(msg), 1);
        ExpectLines({{8, "Vela Rcv SetDest Failed : Callback Unregister"}}, msg);
    }
}

TEST_F(GuideDestination, GoHomeAndGoOfficeNeedRet) {
    AProtocolGoHomeRcvCbReg(OnGoHome);
    AProtocolGoOfficeRcvCbReg(OnGoOffice);
    struct Case {
        const char *msg;
        IntSeen home, office;
        std::vector<std::pair<int, std::string>> lines;
    };
    // Unlike the destination result, these two do not judge the value: -7 is still logged as Ok at
    // level 1. A string is read up to its first non-digit, so "12abc" gives 12. Without a usable
    // Ret there is neither call nor line.
    const Case cases[] = {
        {R"({"Id":30402,"Ret":0})", {1, 0, 0}, {}, {{1, "Vela Rcv GoHome Ok : (0)"}}},
        {R"({"Id":30402,"Ret":-7})", {1, -7, 0}, {}, {{1, "Vela Rcv GoHome Ok : (-7)"}}},
        {R"({"Id":30403,"Ret":1})", {}, {1, 1, 0}, {{1, "Vela Rcv GoOffice Ok : (1)"}}},
        {R"({"Id":30403,"Ret":"12abc"})", {}, {1, 12, 0}, {{1, "Vela Rcv GoOffice Ok : (12)"}}},
        {R"({"Id":30402})", {}, {}, {}},
        {R"({"Id":30403,"Ret":null})", {}, {}, {}},
        {R"({"Id":30403,"RET":1})", {}, {}, {}},
    };
    for (const Case &c : cases) {
        // Both slots are reset and both are checked, so a 30402 that reached the office callback
        // would show as a call where the table expects none.
        g_goHome = g_goOffice = IntSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg), 1);
        EXPECT_EQ(g_goHome.calls, c.home.calls) << c.msg;
        EXPECT_EQ(g_goHome.a, c.home.a) << c.msg;
        EXPECT_EQ(g_goOffice.calls, c.office.calls) << c.msg;
        EXPECT_EQ(g_goOffice.a, c.office.a) << c.msg;
        ExpectLines(c.lines, c.msg);
    }
    EXPECT_EQ(AProtocolGoHomeRcv(5), 1);
    EXPECT_EQ(AProtocolGoOfficeRcv(5), 1);
}

// The initial values repeat what a message without keys yields, so a case lists just what its
// message changes. The order is name, id, address, then longitude before latitude, and the braces
// in the table rely on it.
struct PoiWant {
    std::string name, poiId, addr;
    float lon = 0, lat = 0, showLon = 0, showLat = 0;
    int policy = -1, poiType = 99;
};

// Takes records that came out of a message. Reading the texts up to their NUL is valid because the
// parser keeps at most 189 of 190 bytes; a record from FillArrays has no NUL and must not be
// passed here. The floats are compared exactly, which works because values such as 116.625 and
// 39.375 have exact binary forms.
void ExpectPoi(const tagSTGPoiDestInfo &r, const PoiWant &w, const std::string &what) {
    EXPECT_EQ(std::string(r.Name), w.name) << what;
    EXPECT_EQ(std::string(r.PoiId), w.poiId) << what;
    EXPECT_EQ(std::string(r.Addr), w.addr) << what;
    EXPECT_EQ(r.Lon, w.lon) << what;
    EXPECT_EQ(r.Lat, w.lat) << what;
    EXPECT_EQ(r.ShowLon, w.showLon) << what;
    EXPECT_EQ(r.ShowLat, w.showLat) << what;
    EXPECT_EQ(r.Policy, w.policy) << what;
    EXPECT_EQ(r.PoiType, w.poiType) << what;
    // Never read from the message.
    EXPECT_FALSE(r.IsEncrypt) << what;
    EXPECT_FALSE(r.ShowIsEncrypt) << what;
    EXPECT_FALSE(r.MidWay) << what;
    EXPECT_STREQ(r.TypeCode, "") << what;
    EXPECT_EQ(r.CoordType, 0) << what;
}

TEST_F(GuideDestination, PoiInfoReadsItsKeysAndLeavesTheRestAtDefaults) {
    AProtocolPoiInfoRcvCbReg(OnPoi);
    const std::string s300(300, 's');
    // 300 characters exceed the 190-byte arrays. The parser keeps 189 and a NUL, so callback and
    // line both show the first 189.
    const std::string longTexts =
        R"({"Id":30406,"PoiName":")" + s300 + R"(","PoiId":")" + s300 + R"(","PoiAddr":")" + s300 + R"("})";
    struct Case {
        std::string msg;
        PoiWant want;
        std::string line;
    };
    // Two keys differ from their fields: RoutingPolicy fills Policy and PoiAddr fills Addr. Loose
    // values are converted: the string "1.5" gives 1.5, 2.9 gives 2 and the number 12 becomes the
    // text "12". A null PoiType leaves the default 99 in place. The run of tabs in the line is
    // part of its text and is compared as such.
    const Case cases[] = {
        {R"({"Id":30406})", {},
         "Vela Rcv PoiInfo Ok : Name(),Lat(0.000000),Lon(0.000000),ShowLat(0.000000),ShowLon(0.000000),Policy(-1),"
         "MidWay(0),PoiId(),Addr(), \t\t\t\t   TypeCode(),PoiType(99),CoordType(0)"},
        {R"({"Id":30406,"PoiName":"Tower","Lon":116.5,"Lat":39.25,"ShowLon":116.625,"ShowLat":39.375,)"
         R"("RoutingPolicy":4,"PoiId":"P1","PoiAddr":"Street 9","PoiType":7})",
         {"Tower", "P1", "Street 9", 116.5f, 39.25f, 116.625f, 39.375f, 4, 7},
         "Vela Rcv PoiInfo Ok : Name(Tower),Lat(39.250000),Lon(116.500000),ShowLat(39.375000),ShowLon(116.625000),"
         "Policy(4),MidWay(0),PoiId(P1),Addr(Street 9), \t\t\t\t   TypeCode(),PoiType(7),CoordType(0)"},
        // Keys named like the fields, and those the message does not carry, are not read.
        {R"({"Id":30406,"MidWay":1,"TypeCode":"T","Dev":3,"CoordType":2,"Addr":"a","Name":"n","Policy":9,)"
         R"("IsEncrypt":1,"ShowIsEncrypt":1})",
         {},
         "Vela Rcv PoiInfo Ok : Name(),Lat(0.000000),Lon(0.000000),ShowLat(0.000000),ShowLon(0.000000),Policy(-1),"
         "MidWay(0),PoiId(),Addr(), \t\t\t\t   TypeCode(),PoiType(99),CoordType(0)"},
        {R"({"Id":30406,"Lon":"1.5","RoutingPolicy":2.9,"PoiType":null,"PoiName":12})",
         {"12", "", "", 1.5f, 0, 0, 0, 2, 99},
         "Vela Rcv PoiInfo Ok : Name(12),Lat(0.000000),Lon(1.500000),ShowLat(0.000000),ShowLon(0.000000),Policy(2),"
         "MidWay(0),PoiId(),Addr(), \t\t\t\t   TypeCode(),PoiType(99),CoordType(0)"},
        {longTexts,
         {s300.substr(0, 189), s300.substr(0, 189), s300.substr(0, 189)},
         "Vela Rcv PoiInfo Ok : Name(" + s300.substr(0, 189) +
             "),Lat(0.000000),Lon(0.000000),ShowLat(0.000000),ShowLon(0.000000),Policy(-1),MidWay(0),PoiId(" +
             s300.substr(0, 189) + "),Addr(" + s300.substr(0, 189) +
             "), \t\t\t\t   TypeCode(),PoiType(99),CoordType(0)"},
    };
    for (const Case &c : cases) {
        g_poi = PoiSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg.c_str()), 1);
        // Asserted before the record is read, since without a call it would still hold plain
        // defaults and could match a case by accident.
        ASSERT_EQ(g_poi.calls, 1) << c.msg;
        ExpectPoi(g_poi.rec, c.want, c.msg);
        ExpectLines({{1, c.line}}, c.msg);
    }
}

TEST_F(GuideDestination, PoiInfoCalledDirectlyPassesTheHostsRecordAndNeverReadsPastItsTexts) {
    AProtocolPoiInfoRcvCbReg(OnPoi);
    // Full arrays without a NUL cannot come from a message, so this path is reachable only by
    // calling the handler. The line must stop at each array's end: it shows 190 characters here,
    // one more than a parsed text can have. MidWay(1) and CoordType(7) also prove that the line
    // prints fields a message cannot set.
    tagSTGPoiDestInfo rec;
    FillArrays(rec);
    rec.MidWay = true;
    rec.Lat = 0.5f;
    EXPECT_EQ(AProtocolPoiInfoRcv(&rec), 1);
    EXPECT_EQ(g_poi.calls, 1);
    EXPECT_EQ(g_poi.ptr, &rec);
    ExpectLines({{1, "Vela Rcv PoiInfo Ok : Name(" + n190 + "),Lat(0.500000),Lon(0.000000),ShowLat(0.000000),"
                     "ShowLon(0.000000),Policy(-1),MidWay(1),PoiId(" + i190 + "),Addr(" + a190 +
                     "), \t\t\t\t   TypeCode(" + t16 + "),PoiType(99),CoordType(7)"}},
                "direct");
}

TEST_F(GuideDestination, SettingLabelAndPreferenceTakeTheirDefaults) {
    AProtocolHomeCompanySettingRcvCbReg(OnSetting);
    AProtocolPoiLabelRcvCbReg(OnLabel);
    AProtocolRoutePreferSetRcvCbReg(OnPrefer);
    struct Case {
        const char *msg;
        IntSeen setting, label, prefer;
        const char *line;
    };
    // None of these three needs its keys: a missing or null Setting and a missing PoiLabel arrive
    // as -1, a missing Ret or Err as 0. That differs from 30402 and 30403, where a missing Ret
    // drops the message. In each row exactly one of the three slots expects a call.
    const Case cases[] = {
        {R"({"Id":30411})", {1, -1, 0}, {}, {}, "Vela Rcv HomeCompanySetting Ok : (-1)"},
        {R"({"Id":30411,"Setting":3})", {1, 3, 0}, {}, {}, "Vela Rcv HomeCompanySetting Ok : (3)"},
        {R"({"Id":30411,"Setting":null})", {1, -1, 0}, {}, {}, "Vela Rcv HomeCompanySetting Ok : (-1)"},
        {R"({"Id":30413})", {}, {1, -1, 0}, {}, "Vela Rcv PoiLabel Ok : (-1)"},
        {R"({"Id":30413,"PoiLabel":12})", {}, {1, 12, 0}, {}, "Vela Rcv PoiLabel Ok : (12)"},
        {R"({"Id":30413,"PoiLabel":true})", {}, {1, 1, 0}, {}, "Vela Rcv PoiLabel Ok : (1)"},
        {R"({"Id":30414})", {}, {}, {1, 0, 0}, "Vela Rcv RoutePreferSe Ok : n32Ret(0), eErr(0)"},
        {R"({"Id":30414,"Ret":1,"Err":-4})", {}, {}, {1, 1, -4}, "Vela Rcv RoutePreferSe Ok : n32Ret(1), eErr(-4)"},
        {R"({"Id":30414,"Err":5})", {}, {}, {1, 0, 5}, "Vela Rcv RoutePreferSe Ok : n32Ret(0), eErr(5)"},
    };
    for (const Case &c : cases) {
        g_setting = g_label = g_prefer = IntSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg), 1);
        // Pairs what was seen with what was wanted by position, so slot 0 in a failure message is
        // the setting, 1 the label and 2 the preference. Both arrays must keep the same order.
        const IntSeen *got[] = {&g_setting, &g_label, &g_prefer};
        const IntSeen *want[] = {&c.setting, &c.label, &c.prefer};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i]->calls, want[i]->calls) << c.msg << " slot " << i;
            EXPECT_EQ(got[i]->a, want[i]->a) << c.msg << " slot " << i;
            EXPECT_EQ(got[i]->b, want[i]->b) << c.msg << " slot " << i;
        }
        ExpectLines({{1, c.line}}, c.msg);
    }
    EXPECT_EQ(AProtocolHomeCompanySettingRcv(2), 1);
    EXPECT_EQ(AProtocolPoiLabelRcv(2), 1);
    EXPECT_EQ(AProtocolRoutePreferSeRcv(2, 3), 1);
}

}  // namespace
