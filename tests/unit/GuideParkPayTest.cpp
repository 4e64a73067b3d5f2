// Parking payment: the button list parser and 30412 from the dispatcher to
// the callback, with the Ok line and one line per button.
#include <climits>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "GuideTestSupport.h"

namespace {

using guidetest::Doc;
using guidetest::GuideTest;

using Buttons = std::vector<tagSTGBtnTips>;

// An expected button with plain members, so a table row can be written as {1, "Pay"}. In these
// tables the type -1 and an empty text stand for a key that was missing or null.
struct Btn {
    int type;
    std::string text;
};

void ExpectButtons(const Buttons &got, const std::vector<Btn> &want, const std::string &what) {
    // The sizes are asserted first because the loop indexes both vectors. A failed ASSERT leaves
    // only this helper, so the calling test carries on with its later checks.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].eType, want[i].type) << what << " #" << i;
        EXPECT_EQ(got[i].strContent, want[i].text) << what << " #" << i;
    }
}

// ---- ParseTextResult ------------------------------------------------------------

TEST(ParseTextResult, OneButtonPerObjectInArrayOrder) {
    struct Case {
        const char *what;
        const char *array;  // NULL: no array at all
        std::vector<Btn> buttons;
    };
    // The rows fix three rules: anything but an array yields no buttons, an element that is not an
    // object is skipped without leaving a gap, and a nested array is not searched (BtnType 2 never
    // shows up). Values are converted, not rejected: "4" becomes 4, 2.7 is cut to 2, 12 becomes
    // the text "12", and null counts as missing, giving -1 and "".
    const Case cases[] = {
        {"NULL", nullptr, {}},
        {"empty array", "[]", {}},
        {"an object is not read as an array", R"({"BtnType":1,"Text":"x","0":{"Text":"y"}})", {}},
        {"a number", "5", {}},
        {"a string", R"("[{}]")", {}},
        {"an empty object is a button of defaults", "[{}]", {{-1, ""}}},
        {"both members", R"([{"BtnType":1,"Text":"Pay"},{"Text":"Later"}])", {{1, "Pay"}, {-1, "Later"}}},
        {"elements that are not objects are skipped", R"([null,5,"x",[{"BtnType":2}],{"BtnType":3},true])",
         {{3, ""}}},
        {"json-c conversions", R"([{"BtnType":"4","Text":12},{"BtnType":null,"Text":null},{"BtnType":2.7,"Text":true}])",
         {{4, "12"}, {-1, ""}, {2, "true"}}},
        {"keys matched exactly", R"([{"btntype":1,"text":"t","eType":5,"strContent":"c"}])", {{-1, ""}}},
        {"order kept", R"([{"BtnType":0},{"BtnType":1},{"BtnType":2},{"BtnType":3},{"BtnType":4}])",
         {{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}}},
    };
    for (const Case &c : cases) {
        Doc d(c.array);
        Buttons list;
        ParseTextResult(d.o, list);
        ExpectButtons(list, c.buttons, c.what);
    }
}

// ParseTextResult adds to the list and never clears it, so input without buttons must leave the
// earlier entries as they were. A caller that wants only the new buttons has to pass an empty
// list.
TEST(ParseTextResult, AppendsBehindWhatTheListHolds) {
    struct Case {
        const char *what;
        const char *array;
        std::vector<Btn> added;
    };
    const Case cases[] = {
        {"three elements", R"([{"BtnType":7,"Text":"a"},{"Text":"b"},{}])", {{7, "a"}, {-1, "b"}, {-1, ""}}},
        {"NULL", nullptr, {}},
        {"empty", "[]", {}},
        {"not an array", R"({"BtnType":1})", {}},
    };
    for (const Case &c : cases) {
        Buttons list{{1, "kept"}, {2, "also kept"}};
        Doc d(c.array);
        ParseTextResult(d.o, list);
        // The full expectation is the two kept entries followed by the added ones, so a lost,
        // changed or reordered old entry fails as well.
        std::vector<Btn> want{{1, "kept"}, {2, "also kept"}};
        want.insert(want.end(), c.added.begin(), c.added.end());
        ExpectButtons(list, want, c.what);
    }
}

// Checks all-or-nothing behaviour by failing the first allocation, then the second, and so on,
// until a run gets through without a failure. After each throw the list must hold exactly its two
// old entries, even when some of the new buttons had already been read.
TEST(ParseTextResult, OutOfMemoryLeavesTheListAsItWas) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // Forty characters do not fit the small-string buffer of the common standard libraries, so
    // copying each text needs an allocation that can be made to fail.
    const std::string a(40, 'a'), b(40, 'b'), c(40, 'c');
    const std::string json = R"([{"BtnType":1,"Text":")" + a + R"("},{"BtnType":2,"Text":")" + b +
                             R"("},{"BtnType":3,"Text":")" + c + R"("}])";
    // Parsed before the hooks start, so the allocations of the JSON parser are not among those
    // counted or failed.
    Doc d(json.c_str());
    ASSERT_NE(d.o, nullptr);
    const std::vector<Btn> before{{8, std::string(30, 'x')}, {9, std::string(30, 'y')}};
    bool succeeded = false;
    int failed = 0;
    // The bound of 100 only keeps the loop from running on. The normal end is the first n larger
    // than the number of allocations the call makes.
    for (long n = 1; n < 100 && !succeeded; ++n) {
        Buttons list;
        list.reserve(2);  // the first append must grow the list
        for (const Btn &k : before) list.push_back(tagSTGBtnTips{k.type, k.text});
        bool threw = false;
        // The hooks cover just the call under test. The list is filled before they start, and the
        // expectations, which build strings of their own, run after they stop.
        allochook::Start();
        allochook::FailNth(n);
        try {
            ParseTextResult(d.o, list);
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        const bool injected = allochook::Failures() > 0;
        allochook::Stop();
        // Holds in both directions: an injected failure must come out as bad_alloc and not be
        // swallowed, and without one nothing may be thrown.
        EXPECT_EQ(threw, injected) << "allocation " << n;
        if (threw) {
            ++failed;
            ExpectButtons(list, before, "after failing allocation " + std::to_string(n));
        } else {
            succeeded = true;
            ExpectButtons(list, {{8, std::string(30, 'x')}, {9, std::string(30, 'y')}, {1, a}, {2, b}, {3, c}},
                          "whole");
        }
    }
    // These two keep the test from passing emptily: one run has to finish with all five buttons,
    // and at least one has to have thrown.
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failed, 0);
}

// ---- 30412 ------------------------------------------------------------------------

struct ParkSeen {
    int calls = 0;
    // The address the callback was given, kept for comparing with the host's own record. Field
    // checks use the copy in rec, which stays readable after the callback has returned.
    const tagSTGPackPayInfo *ptr = nullptr;
    tagSTGPackPayInfo rec;
};
// Global because the callback is a plain function taking only the record, with no argument through
// which a test could hand in its own state.
ParkSeen g_park;
void OnPark(const tagSTGPackPayInfo *p) {
    ++g_park.calls;
    g_park.ptr = p;
    g_park.rec = *p;
}

class GuideParkPay : public GuideTest {
protected:
    // The recorder outlives a single test, so it is emptied here; otherwise calls would carry over
    // and the checks for exactly one call would fail.
    void SetUp() override {
        GuideTest::SetUp();
        g_park = ParkSeen{};
    }
};

// The Ok line for a record, from the line's own format.
std::string OkLine(const tagSTGPackPayInfo &r) {
    // The runs of tabs and spaces belong to the logged text and are compared character by
    // character, so they must not be tidied.
    const char *format =
        "Vela Rcv ParkPayInfo Ok : eParkMode(%d),strParkName(%s),strTitle(%s),strContent(%s),bIsPayByNoPasswd(%d), "
        "\t\t\t\t   f32TotalFee(%f),f32UnPayFee(%f),un32StayTime(%d),Year(%d),Mon(%d),Day(%d),Hour(%d),Minute(%d),"
        "Second(%d), \t\t\t\t   ";
    // The three texts are the only parts without a bound. Their lengths are added to 1024 for the
    // fixed wording and the numbers, because snprintf would cut a longer line and the comparison
    // would then fail.
    std::vector<char> buf(1024 + r.strParkName.size() + r.strTitle.size() + r.strContent.size());
    // The casts match each argument to its %d or %f. For the stay time this also decides the
    // output: 4294967295 turns into -1.
    std::snprintf(buf.data(), buf.size(), format, r.eParkMode, r.strParkName.c_str(), r.strTitle.c_str(),
                  r.strContent.c_str(), r.bIsPayByNoPasswd ? 1 : 0, static_cast<double>(r.f32TotalFee),
                  static_cast<double>(r.f32UnPayFee), static_cast<int>(r.un32StayTime), static_cast<int>(r.Year),
                  static_cast<int>(r.Mon), static_cast<int>(r.Day), static_cast<int>(r.Hour),
                  static_cast<int>(r.Minute), static_cast<int>(r.Second));
    return buf.data();
}

void ExpectPark(const tagSTGPackPayInfo &g, const tagSTGPackPayInfo &w, const std::string &what) {
    EXPECT_EQ(g.eParkMode, w.eParkMode) << what;
    EXPECT_EQ(g.strParkName, w.strParkName) << what;
    EXPECT_EQ(g.strTitle, w.strTitle) << what;
    EXPECT_EQ(g.strContent, w.strContent) << what;
    EXPECT_EQ(g.bIsPayByNoPasswd, w.bIsPayByNoPasswd) << what;
    // Fees are compared exactly, without a tolerance, so the expected value must be a float
    // literal such as 0.1f; the double 0.1 is a different number.
    EXPECT_EQ(g.f32TotalFee, w.f32TotalFee) << what;
    EXPECT_EQ(g.f32UnPayFee, w.f32UnPayFee) << what;
    EXPECT_EQ(g.Year, w.Year) << what;
    EXPECT_EQ(g.Mon, w.Mon) << what;
    EXPECT_EQ(g.Day, w.Day) << what;
    EXPECT_EQ(g.Hour, w.Hour) << what;
    EXPECT_EQ(g.Minute, w.Minute) << what;
    EXPECT_EQ(g.Second, w.Second) << what;
    EXPECT_EQ(g.un32StayTime, w.un32StayTime) << what;
    ASSERT_EQ(g.vecBtnTips.size(), w.vecBtnTips.size()) << what;
    for (std::size_t i = 0; i < w.vecBtnTips.size(); ++i) {
        EXPECT_EQ(g.vecBtnTips[i].eType, w.vecBtnTips[i].eType) << what;
        EXPECT_EQ(g.vecBtnTips[i].strContent, w.vecBtnTips[i].strContent) << what;
    }
}

// A missing key is no error: the message is still delivered and each field keeps its default. Two
// defaults are not zero: the mode is -1 and bIsPayByNoPasswd is true.
TEST_F(GuideParkPay, OnlyAnIdCarriesTheDefaults) {
    AProtocolParkPayInfoRcvCbReg(OnPark);
    EXPECT_EQ(AProtocolParase(R"({"Id":30412})"), 1);
    ASSERT_EQ(g_park.calls, 1);
    const tagSTGPackPayInfo &r = g_park.rec;
    EXPECT_EQ(r.eParkMode, -1);
    EXPECT_TRUE(r.strParkName.empty());
    EXPECT_TRUE(r.strTitle.empty());
    EXPECT_TRUE(r.strContent.empty());
    EXPECT_TRUE(r.vecBtnTips.empty());
    EXPECT_TRUE(r.bIsPayByNoPasswd);
    EXPECT_EQ(r.f32TotalFee, 0.0f);
    EXPECT_EQ(r.f32UnPayFee, 0.0f);
    EXPECT_EQ(r.Year, 0);
    EXPECT_EQ(r.Mon + r.Day + r.Hour + r.Minute + r.Second, 0);
    EXPECT_EQ(r.un32StayTime, 0u);
    // One record in total: with no buttons, nothing follows the Ok line.
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].level, 1);
    EXPECT_EQ(log.records[0].file, "func/AProtocolGuide.cpp");
    EXPECT_EQ(log.records[0].text,
              "Vela Rcv ParkPayInfo Ok : eParkMode(-1),strParkName(),strTitle(),strContent(),bIsPayByNoPasswd(1), "
              "\t\t\t\t   f32TotalFee(0.000000),f32UnPayFee(0.000000),un32StayTime(0),Year(0),Mon(0),Day(0),Hour(0),"
              "Minute(0),Second(0), \t\t\t\t   ");
}

TEST_F(GuideParkPay, EveryKeyWithButtonsInOrder) {
    AProtocolParkPayInfoRcvCbReg(OnPark);
    // Each value differs from its field's default, so a key that was not read would show. Some
    // keys are named unlike their fields: Scene fills eParkMode, Month fills Mon and PayStatus
    // fills bIsPayByNoPasswd. The fees 12.5 and 7.25 are exact in binary, so they print without
    // rounding.
    const char *msg =
        R"({"Id":30412,"Scene":2,"ParkName":"P3 Garage","Title":"Pay now","Content":"Fee due","PayStatus":0,)"
        R"("TotalFee":12.5,"UnPayFee":7.25,"Year":2024,"Month":5,"Day":17,"Hour":8,"Minute":30,"Second":59,)"
        R"("StayTime":5400,"Button":[{"BtnType":1,"Text":"Pay"},{"Text":"Later"}]})";
    EXPECT_EQ(AProtocolParase(msg), 1);
    ASSERT_EQ(g_park.calls, 1);
    tagSTGPackPayInfo w;
    w.eParkMode = 2;
    w.strParkName = "P3 Garage";
    w.strTitle = "Pay now";
    w.strContent = "Fee due";
    w.bIsPayByNoPasswd = false;
    w.f32TotalFee = 12.5f;
    w.f32UnPayFee = 7.25f;
    w.Year = 2024;
    w.Mon = 5;
    w.Day = 17;
    w.Hour = 8;
    w.Minute = 30;
    w.Second = 59;
    w.un32StayTime = 5400;
    w.vecBtnTips = {{1, "Pay"}, {-1, "Later"}};
    ExpectPark(g_park.rec, w, msg);
    // One Ok line plus one line for each of the two buttons, in that order.
    ASSERT_EQ(log.records.size(), 3u);
    EXPECT_EQ(log.records[0].text,
              "Vela Rcv ParkPayInfo Ok : eParkMode(2),strParkName(P3 Garage),strTitle(Pay now),strContent(Fee due),"
              "bIsPayByNoPasswd(0), \t\t\t\t   f32TotalFee(12.500000),f32UnPayFee(7.250000),un32StayTime(5400),"
              "Year(2024),Mon(5),Day(17),Hour(8),Minute(30),Second(59), \t\t\t\t   ");
    EXPECT_EQ(log.records[1].text, "Vela Rcv ParkPayInfo Button[0] : eType(1),strContent(Pay)");
    EXPECT_EQ(log.records[2].text, "Vela Rcv ParkPayInfo Button[1] : eType(-1),strContent(Later)");
    for (const auto &r : log.records) {
        EXPECT_EQ(r.level, 1);
        EXPECT_EQ(r.file, "func/AProtocolGuide.cpp");
    }
}

TEST_F(GuideParkPay, EachKeyIsConvertedByItsFieldsType) {
    AProtocolParkPayInfoRcvCbReg(OnPark);
    struct Case {
        const char *msg;
        // Changes a default record into the expected one. A row names only the fields its message
        // should alter, and an empty body means that the message changes nothing.
        void (*want)(tagSTGPackPayInfo &);
    };
    // Numbers too large for a field wrap instead of being refused. Year keeps 16 bits with a sign:
    // 70000 - 65536 = 4464, and 32768 becomes -32768. Month keeps 8 bits: 300 - 256 = 44. StayTime
    // -1 becomes 4294967295. For PayStatus only zero, also as the text "0", gives false; 2 and -1
    // give true, and null leaves the default true.
    const Case cases[] = {
        {R"({"Id":30412,"PayStatus":0})", [](tagSTGPackPayInfo &w) { w.bIsPayByNoPasswd = false; }},
        {R"({"Id":30412,"PayStatus":2})", [](tagSTGPackPayInfo &) {}},
        {R"({"Id":30412,"PayStatus":-1})", [](tagSTGPackPayInfo &) {}},
        {R"({"Id":30412,"PayStatus":null})", [](tagSTGPackPayInfo &) {}},
        {R"({"Id":30412,"PayStatus":"0"})", [](tagSTGPackPayInfo &w) { w.bIsPayByNoPasswd = false; }},
        {R"({"Id":30412,"Year":70000})", [](tagSTGPackPayInfo &w) { w.Year = 4464; }},
        {R"({"Id":30412,"Year":-1})", [](tagSTGPackPayInfo &w) { w.Year = -1; }},
        {R"({"Id":30412,"Year":32768})", [](tagSTGPackPayInfo &w) { w.Year = -32768; }},
        {R"({"Id":30412,"Year":65535})", [](tagSTGPackPayInfo &w) { w.Year = -1; }},
        {R"({"Id":30412,"Month":300})", [](tagSTGPackPayInfo &w) { w.Mon = 44; }},
        {R"({"Id":30412,"Day":256})", [](tagSTGPackPayInfo &w) { w.Day = 0; }},
        {R"({"Id":30412,"Hour":-1})", [](tagSTGPackPayInfo &w) { w.Hour = 255; }},
        {R"({"Id":30412,"Minute":59.9})", [](tagSTGPackPayInfo &w) { w.Minute = 59; }},
        {R"({"Id":30412,"Second":"61"})", [](tagSTGPackPayInfo &w) { w.Second = 61; }},
        {R"({"Id":30412,"StayTime":-1})", [](tagSTGPackPayInfo &w) { w.un32StayTime = 4294967295u; }},
        {R"({"Id":30412,"Scene":"3"})", [](tagSTGPackPayInfo &w) { w.eParkMode = 3; }},
        {R"({"Id":30412,"Scene":-2147483648})", [](tagSTGPackPayInfo &w) { w.eParkMode = INT_MIN; }},
        {R"({"Id":30412,"TotalFee":0.1,"UnPayFee":"2.5"})",
         [](tagSTGPackPayInfo &w) {
             w.f32TotalFee = 0.1f;
             w.f32UnPayFee = 2.5f;
         }},
        {R"({"Id":30412,"ParkName":12,"Title":null,"Content":[1]})",
         [](tagSTGPackPayInfo &w) {
             // A value that is not a string is stored as its JSON text, with the spaces json-c
             // puts inside an array. The null Title leaves strTitle empty, so it is not set here.
             w.strParkName = "12";
             w.strContent = "[ 1 ]";
         }},
        // Keys named like the fields are not read.
        {R"({"Id":30412,"eParkMode":5,"strParkName":"x","Mon":3,"un32StayTime":4,"bIsPayByNoPasswd":0,)"
         R"("vecBtnTips":[{}],"Buttons":[{}],"button":[{}]})",
         [](tagSTGPackPayInfo &) {}},
    };
    for (const Case &c : cases) {
        // All rows share the recorder and the log, so both are emptied before each message;
        // otherwise the second row would already count two calls.
        g_park = ParkSeen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.msg), 1);
        ASSERT_EQ(g_park.calls, 1) << c.msg;
        tagSTGPackPayInfo w;
        c.want(w);
        // Compares the whole record, so a key that spilled into a neighbouring field fails too.
        ExpectPark(g_park.rec, w, c.msg);
        ASSERT_EQ(log.records.size(), 1u) << c.msg;
        EXPECT_EQ(log.records[0].level, 1) << c.msg;
        EXPECT_EQ(log.records[0].text, OkLine(w)) << c.msg;
    }
}

// The expected text is written out here instead of coming from OkLine, which confirms the signed
// printing that OkLine assumes. The stored stay time is 4294967295, yet the line shows -1.
TEST_F(GuideParkPay, TheStayTimeAndTheYearPrintSigned) {
    AProtocolParkPayInfoRcvCbReg(OnPark);
    AProtocolParase(R"({"Id":30412,"StayTime":-1,"Year":70000,"Month":300})");
    ASSERT_EQ(log.records.size(), 1u);
    const std::string &t = log.records[0].text;
    EXPECT_NE(t.find(",un32StayTime(-1),Year(4464),Mon(44),"), std::string::npos) << t;
}

TEST_F(GuideParkPay, ButtonsArriveInOrderWithOneLineEach) {
    AProtocolParkPayInfoRcvCbReg(OnPark);
    struct Case {
        const char *button;  // the value of "Button", or NULL for none
        std::vector<Btn> buttons;
    };
    // A missing key, a JSON null and a value of another type all mean no buttons, and the message
    // is still delivered. The string row holds text that looks like an array but is not parsed a
    // second time.
    const Case cases[] = {
        {R"([{"BtnType":1,"Text":"Pay"},{"Text":"Later"}])", {{1, "Pay"}, {-1, "Later"}}},
        {nullptr, {}},
        {"[]", {}},
        {"null", {}},
        {R"({"BtnType":1,"Text":"x"})", {}},
        {"5", {}},
        {R"("[{\"BtnType\":1}]")", {}},
        {R"([null,{"BtnType":3,"Text":"Only"},7])", {{3, "Only"}}},
        {R"([{},{"BtnType":0,"Text":"Zero"},{"BtnType":-5,"Text":"Neg"}])", {{-1, ""}, {0, "Zero"}, {-5, "Neg"}}},
    };
    for (const Case &c : cases) {
        g_park = ParkSeen{};
        log.Clear();
        // A NULL row leaves the key out altogether, unlike the "null" row, which sends the key
        // with a JSON null.
        const std::string msg =
            c.button ? std::string(R"({"Id":30412,"Button":)") + c.button + "}" : std::string(R"({"Id":30412})");
        EXPECT_EQ(AProtocolParase(msg.c_str()), 1);
        ASSERT_EQ(g_park.calls, 1) << msg;
        ExpectButtons(g_park.rec.vecBtnTips, c.buttons, msg);
        ASSERT_EQ(log.records.size(), 1 + c.buttons.size()) << msg;
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(log.records[1 + i].level, 1) << msg;
            // The index counts the buttons kept, not the array elements: in
            // [null,{"BtnType":3,"Text":"Only"},7] the one button is logged as Button[0].
            EXPECT_EQ(log.records[1 + i].text, "Vela Rcv ParkPayInfo Button[" + std::to_string(i) + "] : eType(" +
                                                   std::to_string(c.buttons[i].type) + "),strContent(" +
                                                   c.buttons[i].text + ")")
                << msg;
        }
    }
}

// The test registers nothing, so it depends on no callback being left from an earlier test. The
// dispatcher still returns 1 for the message, while the direct call returns 0; both log a single
// line at level 8 or with the same text, and no button lines.
TEST_F(GuideParkPay, WithoutACallbackOnlyTheFailureLine) {
    EXPECT_EQ(AProtocolParase(R"({"Id":30412,"Button":[{"BtnType":1,"Text":"Pay"},{"Text":"Later"}]})"), 1);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].level, 8);
    EXPECT_EQ(log.records[0].text, "Vela Rcv ParkPayInfo Failed : Callback Unregister");
    tagSTGPackPayInfo rec;
    rec.vecBtnTips = {{1, "Pay"}};
    log.Clear();
    EXPECT_EQ(AProtocolParkPayInfoRcv(&rec), 0);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].text, "Vela Rcv ParkPayInfo Failed : Callback Unregister");
}

// The callback must receive the very address the host passed in, not that of a copy, and the
// direct call then returns 1.
TEST_F(GuideParkPay, CalledDirectlyTheHostsRecordIsPassedOn) {
    AProtocolParkPayInfoRcvCbReg(OnPark);
    tagSTGPackPayInfo rec;
    rec.vecBtnTips = {{4, "Help"}};
    rec.strTitle = "T";
    EXPECT_EQ(AProtocolParkPayInfoRcv(&rec), 1);
    EXPECT_EQ(g_park.ptr, &rec);
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].text, OkLine(rec));
    EXPECT_EQ(log.records[1].text, "Vela Rcv ParkPayInfo Button[0] : eType(4),strContent(Help)");
}

// ---- memory running out while the texts and buttons are copied -----------------

struct QuietPark {
    // Holds only a number and a flag, so neither recording a call nor resetting the struct needs
    // memory.
    int calls = 0;
    bool whole = false;
};
QuietPark g_quiet;
// Both texts are too long for the small-string buffer, so copying either one allocates and gives
// the test a place to fail.
const char kName[] = "A car park name long enough to need the heap";
const char kText[] = "A button text that is long enough to need the heap";
// OnPark would not do here: it copies the record, and that copy could itself run into the forced
// failure and be mistaken for one in the code under test.
void OnQuietPark(const tagSTGPackPayInfo *p) {  // allocates nothing
    ++g_quiet.calls;
    // The size is tested before the two buttons are indexed, and && stops there if it is wrong.
    // Name, text, type and stay time together show that a delivered record is complete and not cut
    // short by a failed copy.
    g_quiet.whole = p->strParkName == kName && p->vecBtnTips.size() == 2 && p->vecBtnTips[0].strContent == kText &&
                    p->vecBtnTips[1].eType == 2 && p->un32StayTime == 9;
}

TEST(GuideParkPayMemory, TheNoticeIsDroppedWithALineWhenACopyFails) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // This test does not use the fixture, so it clears the callbacks itself, both before
    // registering its own and at the end, where OnQuietPark would otherwise stay registered for
    // later tests.
    guidetest::ResetGuideCallbacks();
    AProtocolParkPayInfoRcvCbReg(OnQuietPark);
    const std::string msg = std::string(R"({"Id":30412,"ParkName":")") + kName + R"(","StayTime":9,"Button":[{"Text":")" +
                            kText + R"("},{"BtnType":2}]})";
    // A failed copy must cost the whole message: the malloc line is logged and no partly filled
    // record reaches the callback. The lambda puts g_quiet back to no calls and not whole.
    oomtest::ExpectCopyFailuresDropTheMessage(msg, "Vela Rcv ParkPayInfo Failed : Memory Malloc", g_quiet.calls,
                                                g_quiet.whole, [] { g_quiet = QuietPark{}; });
    guidetest::ResetGuideCallbacks();
}

}  // namespace
