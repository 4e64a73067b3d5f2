// Guidance information: turn-by-turn (30409), remaining distance and time
// (30404), navigation status (30408) and last-mile information (30410), from
// the dispatcher to the callback, with their lines and levels.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "GuideTestSupport.h"

namespace {

using guidetest::GuideTest;

// With int as the underlying type, casting values such as -1 or 12345 to the enum is well defined
// and loses nothing, which the status tests below depend on.
static_assert(std::is_same_v<std::underlying_type_t<ENaviStatus_>, int>, "the status carries any int");

// The record is copied during the callback, its std::string members included, so it can be
// examined after the dispatcher returns. The flag belongs to OnRemain and stays 0 for
// turn-by-turn.
struct GuideSeen {
    int calls = 0;
    int flag = 0;
    const tagSTGuideInfo *ptr = nullptr;
    tagSTGuideInfo rec;
};
GuideSeen g_tbt, g_remain;
// Dereferences its argument without a test, as do OnRemain and OnLastMile: the handlers are
// expected to hand over a record on each call.
void OnTbt(const tagSTGuideInfo *p) {
    ++g_tbt.calls;
    g_tbt.ptr = p;
    g_tbt.rec = *p;
}
void OnRemain(int flag, const tagSTGuideInfo *p) {
    ++g_remain.calls;
    g_remain.flag = flag;
    g_remain.ptr = p;
    g_remain.rec = *p;
}

// The status is held as an int, not as the enum, so it compares directly with the numbers in the
// tables and prints as a number when a check fails.
struct StatSeen {
    int calls = 0;
    int status = 0;
    int second = 0;
};
StatSeen g_stat;
void OnStat(ENaviStatus_ s, int second) {
    ++g_stat.calls;
    g_stat.status = s;
    g_stat.second = second;
}

struct LastMileSeen {
    int calls = 0;
    const tagSTGLastMileInfo *ptr = nullptr;
    tagSTGLastMileInfo rec;
};
LastMileSeen g_lastMile;
void OnLastMile(const tagSTGLastMileInfo *p) {
    ++g_lastMile.calls;
    g_lastMile.ptr = p;
    g_lastMile.rec = *p;
}

class GuideInfo : public GuideTest {
protected:
    void SetUp() override {
        GuideTest::SetUp();
        // Resets what the callbacks recorded; the table loops do it again for each message, since
        // several messages share one test.
        g_tbt = g_remain = GuideSeen{};
        g_stat = StatSeen{};
        g_lastMile = LastMileSeen{};
    }
};

// One check per field, so that a failure names the field. The two reserved fields are compared
// with 0 and not with the expected record, because no message may fill them; a record whose
// reserved fields the host has set therefore does not fit this helper. A field added to the record
// needs a line here.
void ExpectGuide(const tagSTGuideInfo &g, const tagSTGuideInfo &w, const std::string &what) {
    EXPECT_EQ(g.uType, w.uType) << what;
    EXPECT_EQ(g.szCurRoadName, w.szCurRoadName) << what;
    EXPECT_EQ(g.szNextRoadName, w.szNextRoadName) << what;
    EXPECT_EQ(g.u32SapaDistance, w.u32SapaDistance) << what;
    EXPECT_EQ(g.u32SapaType, w.u32SapaType) << what;
    EXPECT_EQ(g.u32CameraDstance, w.u32CameraDstance) << what;
    EXPECT_EQ(g.u32CameraType, w.u32CameraType) << what;
    EXPECT_EQ(g.u32CameraSpeed, w.u32CameraSpeed) << what;
    EXPECT_EQ(g.u32CameraIndex, w.u32CameraIndex) << what;
    EXPECT_EQ(g.u32TurnId, w.u32TurnId) << what;
    EXPECT_EQ(g.u32TotalRemainDis, w.u32TotalRemainDis) << what;
    EXPECT_EQ(g.u32TotalArrivalTime, w.u32TotalArrivalTime) << what;
    EXPECT_EQ(g.u32SegmentRemainDis, w.u32SegmentRemainDis) << what;
    EXPECT_EQ(g.u32SegmentArrivalTime, w.u32SegmentArrivalTime) << what;
    EXPECT_EQ(g.u32CarDirection, w.u32CarDirection) << what;
    EXPECT_EQ(g.u32LimitedSpeed, w.u32LimitedSpeed) << what;
    EXPECT_EQ(g.u32SegmentNum, w.u32SegmentNum) << what;
    EXPECT_EQ(g.u32CurPointNum, w.u32CurPointNum) << what;
    EXPECT_EQ(g.u32Roung_About_Num, w.u32Roung_About_Num) << what;
    EXPECT_EQ(g.u32TotalAllDis, w.u32TotalAllDis) << what;
    EXPECT_EQ(g.u32TotalAllTime, w.u32TotalAllTime) << what;
    EXPECT_EQ(g.u32CarSpeed, w.u32CarSpeed) << what;
    EXPECT_EQ(g.u32TrafficLightNum, w.u32TrafficLightNum) << what;
    EXPECT_EQ(g.u32SapaNum, w.u32SapaNum) << what;
    EXPECT_EQ(g.szSapaName, w.szSapaName) << what;
    EXPECT_EQ(g.u32CurRoadType, w.u32CurRoadType) << what;
    EXPECT_EQ(g.bArriveStatus, w.bArriveStatus) << what;
    EXPECT_EQ(g.u32Reserved1, 0u) << what;
    EXPECT_EQ(g.u32Reserved2, 0u) << what;
}

// The turn-by-turn line for a record, from the line's own format.
std::string TbtLine(const tagSTGuideInfo &r) {
    // The tabs and the spaces around them belong to the logged text. Each number is printed with
    // %d although the fields are unsigned, so large values appear negative.
    const char *format =
        "Vela Rcv TBT Ok : uType(%d),szCurRoadName(%s),szNextRoadName(%s),u32SapaDistance(%d),u32SapaType(%d), "
        "\t\t\t\t   u32CameraDstance(%d),u32CameraType(%d),u32CameraSpeed(%d),u32CameraIndex(%d),u32TurnId(%d), "
        "\t\t\t\t   u32TotalRemainDis(%d),u32TotalArrivalTime(%d),u32SegmentRemainDis(%d),u32SegmentArrivalTime(%d), "
        "\t\t\t\t   u32CarDirection(%d),u32LimitedSpeed(%d),u32SegmentNum(%d),u32CurPointNum(%d),"
        "u32Roung_About_Num(%d), \t\t\t\t   u32TotalAllDis(%d),u32TotalAllTime(%d),u32CarSpeed(%d),"
        "u32TrafficLightNum(%d),u32SapaNum(%d), \t\t\t\t   szSapaName(%s),u32CurRoadType(%d),bArriveStatus(%d)";
    // Gives %d the int it expects and reproduces the sign seen in the log: 4294967291 becomes -5.
    auto d = [](uint32_t v) { return static_cast<int>(v); };
    // The fixed 4096 bytes cover the format and its 24 numbers of at most 11 characters each. The
    // lengths of the three texts are added on top, so a long road name cannot be cut off here and
    // cause a false mismatch.
    std::vector<char> buf(4096 + r.szCurRoadName.size() + r.szNextRoadName.size() + r.szSapaName.size());
    std::snprintf(buf.data(), buf.size(), format, d(r.uType), r.szCurRoadName.c_str(), r.szNextRoadName.c_str(),
                  d(r.u32SapaDistance), d(r.u32SapaType), d(r.u32CameraDstance), d(r.u32CameraType),
                  d(r.u32CameraSpeed), d(r.u32CameraIndex), d(r.u32TurnId), d(r.u32TotalRemainDis),
                  d(r.u32TotalArrivalTime), d(r.u32SegmentRemainDis), d(r.u32SegmentArrivalTime), d(r.u32CarDirection),
                  d(r.u32LimitedSpeed), d(r.u32SegmentNum), d(r.u32CurPointNum), d(r.u32Roung_About_Num),
                  d(r.u32TotalAllDis), d(r.u32TotalAllTime), d(r.u32CarSpeed), d(r.u32TrafficLightNum),
                  d(r.u32SapaNum), r.szSapaName.c_str(), d(r.u32CurRoadType), r.bArriveStatus ? 1 : 0);
    return buf.data();
}

TEST_F(GuideInfo, TurnByTurnWithEveryKey) {
    AProtocolTBTRcvCbReg(OnTbt);
    // The numbers follow the position of each key in the message, so a value in the wrong field is
    // easy to trace: NextDis is the thirteenth key and its 13 must arrive in u32SegmentRemainDis.
    // The last key breaks the pattern with 7, to show that a non-zero number becomes true.
    const char *msg =
        R"({"Id":30409,"Type":1,"CurRoadName":"Ring Rd","NextRoadName":"Exit 4","u32SapaDistance":4,)"
        R"("u32SapaType":5,"u32CameraDstance":6,"u32CameraType":7,"u32CameraSpeed":8,"u32CameraIndex":9,)"
        R"("TurnId":10,"u32TotalRemainDis":11,"u32TotalArrivalTime":12,"NextDis":13,"u32SegmentArrivalTime":14,)"
        R"("u32CarDirection":15,"u32LimitedSpeed":16,"u32SegmentNum":17,"u32CurPointNum":18,"RoundaboutId":19,)"
        R"("u32TotalAllDis":20,"u32TotalAllTime":21,"u32CarSpeed":22,"u32TrafficLightNum":23,"u32SapaNum":24,)"
        R"("srSapaName":"Sapa","u32CurRoadType":26,"bArriveStatus":7})";
    EXPECT_EQ(AProtocolParase(msg), 1);
    ASSERT_EQ(g_tbt.calls, 1);
    // Starts from the defaults and sets everything but the reserved fields, which leaves no field
    // whose default could hide a key that was not read.
    tagSTGuideInfo w;
    w.uType = 1;
    w.szCurRoadName = "Ring Rd";
    w.szNextRoadName = "Exit 4";
    w.u32SapaDistance = 4;
    w.u32SapaType = 5;
    w.u32CameraDstance = 6;
    w.u32CameraType = 7;
    w.u32CameraSpeed = 8;
    w.u32CameraIndex = 9;
    w.u32TurnId = 10;
    w.u32TotalRemainDis = 11;
    w.u32TotalArrivalTime = 12;
    w.u32SegmentRemainDis = 13;
    w.u32SegmentArrivalTime = 14;
    w.u32CarDirection = 15;
    w.u32LimitedSpeed = 16;
    w.u32SegmentNum = 17;
    w.u32CurPointNum = 18;
    w.u32Roung_About_Num = 19;
    w.u32TotalAllDis = 20;
    w.u32TotalAllTime = 21;
    w.u32CarSpeed = 22;
    w.u32TrafficLightNum = 23;
    w.u32SapaNum = 24;
    w.szSapaName = "Sapa";
    w.u32CurRoadType = 26;
    w.bArriveStatus = true;
    ExpectGuide(g_tbt.rec, w, "every key");
    ASSERT_EQ(log.records.size(), 1u);
    // Turn-by-turn lines are logged at level 2; the other guidance lines in these tests use level
    // 1.
    EXPECT_EQ(log.records[0].level, 2);
    EXPECT_EQ(log.records[0].file, "func/AProtocolGuide.cpp");
    // Written out in full and not built with TbtLine, so the line is checked once without the
    // helper that the table of single keys relies on.
    EXPECT_EQ(log.records[0].text,
              "Vela Rcv TBT Ok : uType(1),szCurRoadName(Ring Rd),szNextRoadName(Exit 4),u32SapaDistance(4),"
              "u32SapaType(5), \t\t\t\t   u32CameraDstance(6),u32CameraType(7),u32CameraSpeed(8),u32CameraIndex(9),"
              "u32TurnId(10), \t\t\t\t   u32TotalRemainDis(11),u32TotalArrivalTime(12),u32SegmentRemainDis(13),"
              "u32SegmentArrivalTime(14), \t\t\t\t   u32CarDirection(15),u32LimitedSpeed(16),u32SegmentNum(17),"
              "u32CurPointNum(18),u32Roung_About_Num(19), \t\t\t\t   u32TotalAllDis(20),u32TotalAllTime(21),"
              "u32CarSpeed(22),u32TrafficLightNum(23),u32SapaNum(24), \t\t\t\t   szSapaName(Sapa),"
              "u32CurRoadType(26),bArriveStatus(1)");
}

TEST_F(GuideInfo, TurnByTurnWithOnlyAnIdCarriesTheDefaults) {
    AProtocolTBTRcvCbReg(OnTbt);
    EXPECT_EQ(AProtocolParase(R"({"Id":30409})"), 1);
    ASSERT_EQ(g_tbt.calls, 1);
    const tagSTGuideInfo &r = g_tbt.rec;
    EXPECT_EQ(r.uType, 0u);
    EXPECT_TRUE(r.szCurRoadName.empty());
    EXPECT_TRUE(r.szNextRoadName.empty());
    EXPECT_TRUE(r.szSapaName.empty());
    // The one number whose default is not zero. A record that was merely zeroed, or a missing key
    // stored as 0, would fail here.
    EXPECT_EQ(r.u32SapaType, 1u);
    // Pointers to members let one loop cover the remaining numbers, the reserved ones included.
    // uType and u32SapaType are left out because they are checked above.
    const uint32_t tagSTGuideInfo::*zeros[] = {
        &tagSTGuideInfo::u32SapaDistance,   &tagSTGuideInfo::u32CameraDstance,   &tagSTGuideInfo::u32CameraType,
        &tagSTGuideInfo::u32CameraSpeed,    &tagSTGuideInfo::u32CameraIndex,     &tagSTGuideInfo::u32TurnId,
        &tagSTGuideInfo::u32TotalRemainDis, &tagSTGuideInfo::u32TotalArrivalTime, &tagSTGuideInfo::u32SegmentRemainDis,
        &tagSTGuideInfo::u32SegmentArrivalTime, &tagSTGuideInfo::u32CarDirection, &tagSTGuideInfo::u32LimitedSpeed,
        &tagSTGuideInfo::u32SegmentNum,     &tagSTGuideInfo::u32CurPointNum,     &tagSTGuideInfo::u32Roung_About_Num,
        &tagSTGuideInfo::u32TotalAllDis,    &tagSTGuideInfo::u32TotalAllTime,    &tagSTGuideInfo::u32CarSpeed,
        &tagSTGuideInfo::u32TrafficLightNum, &tagSTGuideInfo::u32SapaNum,        &tagSTGuideInfo::u32CurRoadType,
        &tagSTGuideInfo::u32Reserved1,      &tagSTGuideInfo::u32Reserved2,
    };
    for (auto f : zeros) EXPECT_EQ(r.*f, 0u);
    EXPECT_FALSE(r.bArriveStatus);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].level, 2);
    EXPECT_EQ(log.records[0].text,
              "Vela Rcv TBT Ok : uType(0),szCurRoadName(),szNextRoadName(),u32SapaDistance(0),u32SapaType(1), "
              "\t\t\t\t   u32CameraDstance(0),u32CameraType(0),u32CameraSpeed(0),u32CameraIndex(0),u32TurnId(0), "
              "\t\t\t\t   u32TotalRemainDis(0),u32TotalArrivalTime(0),u32SegmentRemainDis(0),"
              "u32SegmentArrivalTime(0), \t\t\t\t   u32CarDirection(0),u32LimitedSpeed(0),u32SegmentNum(0),"
              "u32CurPointNum(0),u32Roung_About_Num(0), \t\t\t\t   u32TotalAllDis(0),u32TotalAllTime(0),"
              "u32CarSpeed(0),u32TrafficLightNum(0),u32SapaNum(0), \t\t\t\t   szSapaName(),u32CurRoadType(0),"
              "bArriveStatus(0)");
}

TEST_F(GuideInfo, TurnByTurnReadsEachKeyIntoItsField) {
    AProtocolTBTRcvCbReg(OnTbt);
    // The road names are std::string members, so all 300 characters must arrive, unlike the array
    // texts of other messages, which are cut at 189.
    const std::string long300(300, 'r');
    const std::string longMsg = R"({"Id":30409,"CurRoadName":")" + long300 + R"("})";
    struct Case {
        std::string msg;
        // Applied to a default record, so each case states only its difference. It is a plain
        // function pointer, which means the lambdas cannot capture: that is why the last case
        // builds its 300 characters anew and does not use long300.
        void (*want)(tagSTGuideInfo &);
    };
    // Numbers are read as int and then stored unsigned, so -5 becomes 4294967291. For u32SapaType
    // a sent 0 replaces the default 1, while null counts as absent and leaves the 1. Fractions are
    // cut, 359.9 to 359, and the flag goes through the same conversion: 0.5 becomes 0 and so
    // false. A number in a text key turns into its digits.
    const Case cases[] = {
        // Keys spelled unlike their fields.
        {R"({"Id":30409,"Type":3})", [](tagSTGuideInfo &w) { w.uType = 3; }},
        {R"({"Id":30409,"TurnId":10})", [](tagSTGuideInfo &w) { w.u32TurnId = 10; }},
        {R"({"Id":30409,"NextDis":350})", [](tagSTGuideInfo &w) { w.u32SegmentRemainDis = 350; }},
        {R"({"Id":30409,"RoundaboutId":2})", [](tagSTGuideInfo &w) { w.u32Roung_About_Num = 2; }},
        {R"({"Id":30409,"CurRoadName":"Main St"})", [](tagSTGuideInfo &w) { w.szCurRoadName = "Main St"; }},
        {R"({"Id":30409,"NextRoadName":"Side St"})", [](tagSTGuideInfo &w) { w.szNextRoadName = "Side St"; }},
        {R"({"Id":30409,"srSapaName":"Rest Area"})", [](tagSTGuideInfo &w) { w.szSapaName = "Rest Area"; }},
        // The field names themselves are not keys.
        {R"({"Id":30409,"uType":3,"u32TurnId":10,"u32SegmentRemainDis":350,"u32Roung_About_Num":2})",
         [](tagSTGuideInfo &) {}},
        {R"({"Id":30409,"szCurRoadName":"a","szNextRoadName":"b","szSapaName":"c","SapaName":"d"})",
         [](tagSTGuideInfo &) {}},
        {R"({"Id":30409,"u32Reserved1":5,"u32Reserved2":6,"type":1,"turnid":2})", [](tagSTGuideInfo &) {}},
        // Conversions.
        {R"({"Id":30409,"u32LimitedSpeed":-5})", [](tagSTGuideInfo &w) { w.u32LimitedSpeed = 4294967291u; }},
        {R"({"Id":30409,"u32SapaType":0})", [](tagSTGuideInfo &w) { w.u32SapaType = 0; }},
        {R"({"Id":30409,"u32SapaType":null})", [](tagSTGuideInfo &) {}},
        {R"({"Id":30409,"u32CarSpeed":"88"})", [](tagSTGuideInfo &w) { w.u32CarSpeed = 88; }},
        {R"({"Id":30409,"u32CarDirection":359.9})", [](tagSTGuideInfo &w) { w.u32CarDirection = 359; }},
        {R"({"Id":30409,"bArriveStatus":7})", [](tagSTGuideInfo &w) { w.bArriveStatus = true; }},
        {R"({"Id":30409,"bArriveStatus":true})", [](tagSTGuideInfo &w) { w.bArriveStatus = true; }},
        {R"({"Id":30409,"bArriveStatus":0.5})", [](tagSTGuideInfo &) {}},
        {R"({"Id":30409,"CurRoadName":5,"NextRoadName":null})", [](tagSTGuideInfo &w) { w.szCurRoadName = "5"; }},
        {longMsg, [](tagSTGuideInfo &w) { w.szCurRoadName = std::string(300, 'r'); }},
    };
    for (const Case &c : cases) {
        g_tbt = GuideSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg.c_str()), 1);
        ASSERT_EQ(g_tbt.calls, 1) << c.msg;
        tagSTGuideInfo w;
        c.want(w);
        ExpectGuide(g_tbt.rec, w, c.msg);
        ASSERT_EQ(log.records.size(), 1u) << c.msg;
        EXPECT_EQ(log.records[0].level, 2) << c.msg;
        // The expected line is built from the expected record, not from the one received.
        // Otherwise a value read wrongly would appear on both sides and match.
        EXPECT_EQ(log.records[0].text, TbtLine(w)) << c.msg;
    }
}

TEST_F(GuideInfo, TurnByTurnLogsUnsignedValuesAsTheirIntAndTheFlagAsOne) {
    AProtocolTBTRcvCbReg(OnTbt);
    // As unsigned, -5 is stored as 4294967291 and -2147483648 as 2147483648; the line shows both
    // with their sign again. The flag is logged as 1, not as the 7 that was sent.
    AProtocolParase(R"({"Id":30409,"u32LimitedSpeed":-5,"u32TotalAllDis":-2147483648,"bArriveStatus":7})");
    ASSERT_EQ(log.records.size(), 1u);
    const std::string &t = log.records[0].text;
    // The separators around the name and the closing bracket are part of the search, so a longer
    // field name or a longer number cannot match by accident.
    EXPECT_NE(t.find(",u32LimitedSpeed(-5),"), std::string::npos) << t;
    EXPECT_NE(t.find("   u32TotalAllDis(-2147483648),"), std::string::npos) << t;
    EXPECT_NE(t.find(",bArriveStatus(1)"), std::string::npos) << t;
}

TEST_F(GuideInfo, RemainingDistanceAndTimeNeedRet) {
    AProtocolGuidRemainRcvCbReg(OnRemain);
    // Registered although no call is expected: with a callback in place, a message sent down the
    // turn-by-turn path would be counted, and the zero checked below has meaning.
    AProtocolTBTRcvCbReg(OnTbt);
    struct Case {
        const char *msg;
        int calls;
        int flag;
        uint32_t remainDis, arrivalTime;
        const char *line;
    };
    // Ret is reduced to a flag: -3 gives 1, while 0.4 is first cut to 0 and gives 0. Without Ret,
    // or with null, the message is dropped even when both values are present. Note the order in
    // the table: distance comes before time, although the messages carry RemainTime first. A
    // RemainDis of -1 is stored as 4294967295 and logged as -1.
    const Case cases[] = {
        {R"({"Id":30404,"Ret":0,"RemainTime":600,"RemainDis":5000})", 1, 0, 5000, 600,
         "Vela Rcv GuidRemain Ok : u32TotalRemainDis(5000),u32TotalArrivalTime(600)"},
        {R"({"Id":30404,"Ret":-3,"RemainTime":1,"RemainDis":2})", 1, 1, 2, 1,
         "Vela Rcv GuidRemain Ok : u32TotalRemainDis(2),u32TotalArrivalTime(1)"},
        {R"({"Id":30404,"Ret":1})", 1, 1, 0, 0, "Vela Rcv GuidRemain Ok : u32TotalRemainDis(0),u32TotalArrivalTime(0)"},
        {R"({"Id":30404,"Ret":0.4,"RemainDis":-1})", 1, 0, 4294967295u, 0,
         "Vela Rcv GuidRemain Ok : u32TotalRemainDis(-1),u32TotalArrivalTime(0)"},
        // Only the two values: the turn-by-turn keys are not read here.
        {R"({"Id":30404,"Ret":0,"Type":5,"CurRoadName":"x","u32TotalRemainDis":9,"u32SapaType":3})", 1, 0, 0, 0,
         "Vela Rcv GuidRemain Ok : u32TotalRemainDis(0),u32TotalArrivalTime(0)"},
        {R"({"Id":30404,"RemainTime":600,"RemainDis":5000})", 0, 0, 0, 0, nullptr},
        {R"({"Id":30404,"Ret":null,"RemainTime":600})", 0, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        g_remain = GuideSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg), 1);
        EXPECT_EQ(g_tbt.calls, 0) << c.msg;
        ASSERT_EQ(g_remain.calls, c.calls) << c.msg;
        // A null line marks a message that must be dropped. The call count has already been
        // compared with 0, so what remains is that nothing was logged; there is no record to
        // examine.
        if (c.line == nullptr) {
            EXPECT_TRUE(Lines().empty()) << c.msg;
            continue;
        }
        EXPECT_EQ(g_remain.flag, c.flag) << c.msg;
        // Everything except the two values must still hold its default, which also proves that the
        // turn-by-turn keys in the fifth message were ignored.
        tagSTGuideInfo w;
        w.u32TotalRemainDis = c.remainDis;
        w.u32TotalArrivalTime = c.arrivalTime;
        ExpectGuide(g_remain.rec, w, c.msg);  // u32SapaType 1, empty strings
        ASSERT_EQ(log.records.size(), 1u) << c.msg;
        EXPECT_EQ(log.records[0].level, 1) << c.msg;
        EXPECT_EQ(log.records[0].text, c.line) << c.msg;
        EXPECT_EQ(log.records[0].file, "func/AProtocolGuide.cpp") << c.msg;
    }
}

TEST_F(GuideInfo, NavigationStatusPassesAnyIntThrough) {
    AProtocolNaviStatRcvCbReg(OnStat);
    struct Case {
        const char *msg;
        int status, second;
        const char *line;
    };
    // NaviInfoMessage supplies the status and NaviInfo the second value, which the line calls dir.
    // Missing or null keys give -1 and 0, and a missing key does not stop the callback. Both ends
    // of the int range pass unchanged, so the handler does not limit the status to the enum's own
    // values.
    const Case cases[] = {
        {R"({"Id":30408})", -1, 0, "Vela Rcv NaviStatus Ok : stat(-1),dir(0)"},
        {R"({"Id":30408,"NaviInfoMessage":3,"NaviInfo":2})", 3, 2, "Vela Rcv NaviStatus Ok : stat(3),dir(2)"},
        {R"({"Id":30408,"NaviInfo":5})", -1, 5, "Vela Rcv NaviStatus Ok : stat(-1),dir(5)"},
        {R"({"Id":30408,"NaviInfoMessage":12345})", 12345, 0, "Vela Rcv NaviStatus Ok : stat(12345),dir(0)"},
        {R"({"Id":30408,"NaviInfoMessage":-2147483648,"NaviInfo":2147483647})", INT_MIN, INT_MAX,
         "Vela Rcv NaviStatus Ok : stat(-2147483648),dir(2147483647)"},
        {R"({"Id":30408,"NaviInfoMessage":"7","NaviInfo":null})", 7, 0, "Vela Rcv NaviStatus Ok : stat(7),dir(0)"},
    };
    for (const Case &c : cases) {
        g_stat = StatSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg), 1);
        ASSERT_EQ(g_stat.calls, 1) << c.msg;
        EXPECT_EQ(g_stat.status, c.status) << c.msg;
        EXPECT_EQ(g_stat.second, c.second) << c.msg;
        ASSERT_EQ(log.records.size(), 1u) << c.msg;
        EXPECT_EQ(log.records[0].level, 1) << c.msg;
        EXPECT_EQ(log.records[0].text, c.line) << c.msg;
        // This handler logs from a different source file than the other guidance handlers, hence
        // the different name.
        EXPECT_EQ(log.records[0].file, "func/AProtocolCommInterface.cpp") << c.msg;
    }
    // Returns 0, where the last-mile, turn-by-turn and remaining-distance handlers return 1 when
    // called directly.
    EXPECT_EQ(AProtocolNaviStatRcv(static_cast<ENaviStatus_>(99), 1), 0);
    EXPECT_EQ(g_stat.status, 99);
}

TEST_F(GuideInfo, LastMileNameIsCutToItsField) {
    AProtocolLastMileInfoRcvCbReg(OnLastMile);
    const std::string d300(300, 'd');
    // 188 bytes, then a three-byte character that the cut at 189 splits.
    const std::string split = std::string(188, 'a') + "\xe5\x8c\x97";
    struct Case {
        std::string msg;
        std::string name;
        float lon, lat;
        std::string line;
    };
    // The name comes from DestName; Name and strName are not read. IsEncrypt is not taken from the
    // message either: a sent 1 still arrives as false and is logged as 0. Lat accepts a string, so
    // "-1.5" gives -1.5.
    const Case cases[] = {
        {R"({"Id":30410})", "", 0, 0, "Vela Rcv LastMileInfo Ok : strName(),Lat(0.000000),Lon(0.000000),IsEncrypt(0)"},
        {R"({"Id":30410,"DestName":"Gate B","Lon":116.5,"Lat":39.25,"IsEncrypt":1})", "Gate B", 116.5f, 39.25f,
         "Vela Rcv LastMileInfo Ok : strName(Gate B),Lat(39.250000),Lon(116.500000),IsEncrypt(0)"},
        {R"({"Id":30410,"Name":"n","strName":"s","Lat":"-1.5"})", "", 0, -1.5f,
         "Vela Rcv LastMileInfo Ok : strName(),Lat(-1.500000),Lon(0.000000),IsEncrypt(0)"},
        {R"({"Id":30410,"DestName":")" + d300 + R"("})", d300.substr(0, 189), 0, 0,
         "Vela Rcv LastMileInfo Ok : strName(" + d300.substr(0, 189) + "),Lat(0.000000),Lon(0.000000),IsEncrypt(0)"},
        {R"({"Id":30410,"DestName":")" + split + R"("})", split.substr(0, 189), 0, 0,
         "Vela Rcv LastMileInfo Ok : strName(" + split.substr(0, 189) + "),Lat(0.000000),Lon(0.000000),IsEncrypt(0)"},
    };
    for (const Case &c : cases) {
        g_lastMile = LastMileSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg.c_str()), 1);
        ASSERT_EQ(g_lastMile.calls, 1) << c.msg;
        // Building a string from the array needs a NUL inside it, which the parser guarantees by
        // keeping at most 189 of the 190 bytes.
        EXPECT_EQ(std::string(g_lastMile.rec.strName), c.name) << c.msg;
        EXPECT_EQ(g_lastMile.rec.Lon, c.lon) << c.msg;
        EXPECT_EQ(g_lastMile.rec.Lat, c.lat) << c.msg;
        EXPECT_FALSE(g_lastMile.rec.IsEncrypt) << c.msg;
        ASSERT_EQ(log.records.size(), 1u) << c.msg;
        EXPECT_EQ(log.records[0].level, 1) << c.msg;
        EXPECT_EQ(log.records[0].text, c.line) << c.msg;
    }
}

TEST_F(GuideInfo, HandlersCalledDirectlyPassTheHostsRecordUnchanged) {
    AProtocolLastMileInfoRcvCbReg(OnLastMile);
    AProtocolTBTRcvCbReg(OnTbt);
    AProtocolGuidRemainRcvCbReg(OnRemain);
    tagSTGLastMileInfo mile;
    std::memset(mile.strName, 'm', sizeof mile.strName);  // no NUL: never read past the array
    // Only a direct call can set this, and it shows that the line prints the field's real value
    // and not a fixed 0.
    mile.IsEncrypt = true;
    EXPECT_EQ(AProtocolLastMileInfoRcv(&mile), 1);
    EXPECT_EQ(g_lastMile.ptr, &mile);
    // Checked before the next handler runs: the log is not cleared in between, so later calls
    // would add lines of their own.
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].text, "Vela Rcv LastMileInfo Ok : strName(" + std::string(190, 'm') +
                                       "),Lat(0.000000),Lon(0.000000),IsEncrypt(1)");
    tagSTGuideInfo g;
    // A reserved field carries a value here to prove that the host's record is passed on as it is.
    // A handler that built a fresh record would deliver 0.
    g.u32Reserved1 = 5;
    EXPECT_EQ(AProtocolTBTNotify(&g), 1);
    EXPECT_EQ(g_tbt.ptr, &g);
    EXPECT_EQ(g_tbt.rec.u32Reserved1, 5u);
    // The flag 7 arrives as 7, so the reduction to 0 or 1 seen with parsed messages takes place
    // before this handler is called.
    EXPECT_EQ(AProtocolGuidRemainResult(7, &g), 1);
    EXPECT_EQ(g_remain.ptr, &g);
    EXPECT_EQ(g_remain.flag, 7);
}

// ---- memory running out while the texts are copied ---------------------------

struct QuietTbt {
    int calls = 0;
    bool whole = false;
};
QuietTbt g_quiet;
// All three texts are longer than the small-string buffers of the common standard libraries, so
// copying each one needs the heap and gives a failure something to hit.
const char kRoad[] = "A road name long enough to need the heap";
const char kNext[] = "The next road name, also far too long for a small string";
const char kSapa[] = "A service area name that needs the heap too";
void OnQuietTbt(const tagSTGuideInfo *p) {  // allocates nothing
    ++g_quiet.calls;
    // True only when the three texts and the distance have arrived together, so a record with one
    // text missing is told apart from a complete one. Comparing a std::string with a character
    // array does not allocate.
    g_quiet.whole = p->szCurRoadName == kRoad && p->szNextRoadName == kNext && p->szSapaName == kSapa &&
                    p->u32SegmentRemainDis == 350;
}

TEST(GuideInfoMemory, TurnByTurnIsDroppedWithALineWhenATextCannotBeCopied) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // This test has no fixture to do it, so it resets the callbacks itself, here and at the end.
    // The registrations are global and would otherwise carry over from or into other tests.
    guidetest::ResetGuideCallbacks();
    AProtocolTBTRcvCbReg(OnQuietTbt);
    const std::string msg = std::string(R"({"Id":30409,"NextDis":350,"CurRoadName":")") + kRoad +
                            R"(","NextRoadName":")" + kNext + R"(","srSapaName":")" + kSapa + R"("})";
    // Each attempt has to end in one of two ways: the callback gets the whole record, or the
    // message is dropped with the failure line. The last argument sets the counters back, so that
    // calls from one attempt are not taken for those of the next.
    oomtest::ExpectCopyFailuresDropTheMessage(msg, "Vela Rcv TBT Failed : Memory Malloc", g_quiet.calls, g_quiet.whole,
                                                [] { g_quiet = QuietTbt{}; });
    guidetest::ResetGuideCallbacks();
}

}  // namespace
