// Positioning: the requests, the GPS time decoder, ParaseLocData's five
// messages and their handlers' lines, levels and NULL paths.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Support.h"

namespace {

// ---- requests ----------------------------------------------------------------

TEST(PositioningRequests, FlagRequestsCarryTheCallersIntegerAndBareOnesOnlyTheirId) {
    // The lambdas capture nothing, so each converts to a plain function pointer with its argument
    // built in. That lets the same request be built again for the allocation failure check.
    struct Case {
        const char *what;
        char *(*build)();
        const char *text;
    } cases[] = {
        {"nmea on", [] { return AProtocolNmeaReq(1); }, R"({"Id":40600,"Open":1})"},
        {"nmea any int", [] { return AProtocolNmeaReq(INT_MIN); }, R"({"Id":40600,"Open":-2147483648})"},
        {"satellites off", [] { return AProtocolSatlliteInfoReq(0); }, R"({"Id":40602,"Open":0})"},
        {"satellites any int", [] { return AProtocolSatlliteInfoReq(7); }, R"({"Id":40602,"Open":7})"},
        {"dead reckoning", [] { return AProtocolDrInfoReq(-1); }, R"({"Id":40603,"Open":-1})"},
        {"gps time", [] { return AProtocolGpsTimeReq(); }, R"({"Id":40104})"},
        {"gps valid time", [] { return AProtocolGpsValidTimeReq(); }, R"({"Id":40604})"},
        {"speed", [] { return AProtocolSpeedReq(); }, R"({"Id":40605})"},
    };
    for (const Case &c : cases) {
        Built b = Build(c.build);
        EXPECT_EQ(b.text, c.text) << c.what;
        // The block size and the failure check depend on the allocation hooks; the text is
        // compared with or without them.
        if (allochook::Available()) {
            // The expected block is the same for each request, whatever its length. The longest
            // text here, with INT_MIN, takes 31 characters and a terminator.
            EXPECT_EQ(b.block, 64u) << c.what;
            EXPECT_EQ(ExpectNullOnEveryAllocationFailure(c.build), 1) << c.what;
        }
        EXPECT_TRUE(b.zerosBehind) << c.what;
    }
}

// ---- what the callbacks saw ----------------------------------------------------

struct Seen {
    // The starting values are ones the messages in these tests do not deliver, so a callback that
    // never ran cannot pass for one that delivered 0 or -1.
    int calls = 0;
    int first = -100;  // ret, valid flag or time
    // Tells a NULL pointer from an empty record or an empty string, which would leave the copies
    // below looking the same.
    bool hadData = false;
    std::string text;  // NMEA
    float speed = -1;
    tagSTGpsTime time{};
    tagSTSatlliteInfo sat{};
    tagSTDrInfo dr{};
    // Number of log lines already written when the callback ran; this is how the tests prove that
    // logging comes before delivery.
    std::size_t linesAtCall = 0;
};
Seen g_seen;
// Lets the free callback functions reach the running fixture's log; null between tests.
const aphost::RecordingSink *g_log = nullptr;

// Shared first step of the six callbacks. It records the integer, whether data came, and the log
// length at that moment.
void Called(int first, const void *data) {
    ++g_seen.calls;
    g_seen.first = first;
    g_seen.hadData = data != nullptr;
    g_seen.linesAtCall = g_log ? g_log->records.size() : 0;
}
void OnGpsTime(int valid, const tagSTGpsTime *t) {
    Called(valid, t);
    // The record arrives by pointer, so it is copied here for checks made after the handler has
    // returned. The other callbacks with data do the same.
    if (t) g_seen.time = *t;
}
void OnNmea(int ret, const char *nmea) {
    Called(ret, nmea);
    if (nmea) g_seen.text = nmea;
}
void OnSatellites(int ret, const tagSTSatlliteInfo *s) {
    Called(ret, s);
    if (s) g_seen.sat = *s;
}
void OnDr(int ret, const tagSTDrInfo *d) {
    Called(ret, d);
    if (d) g_seen.dr = *d;
}
// This message has no record, so hadData stays false even on success.
void OnValidTime(int t) { Called(t, nullptr); }
void OnSpeed(float s) {
    // Speed has no result code; the 0 is a filler and the value goes to its own field.
    Called(0, nullptr);
    g_seen.speed = s;
}

// Each message has its own callback slot. A slot added here needs its counterpart in
// UnregisterAll, or the callback stays registered for later tests.
void RegisterAll() {
    AProtocolGPSTimeRcvCbReg(&OnGpsTime);
    AProtocolNemaRcvReg(&OnNmea);
    AProtocolSatlliteInfoRcvReg(&OnSatellites);
    AProtocolDrInfoRcvReg(&OnDr);
    AProtocolGPsValidTimeRcvReg(&OnValidTime);
    AProtocolSpeedRcvReg(&OnSpeed);
}
void UnregisterAll() {
    AProtocolGPSTimeRcvCbReg(nullptr);
    AProtocolNemaRcvReg(nullptr);
    AProtocolSatlliteInfoRcvReg(nullptr);
    AProtocolDrInfoRcvReg(nullptr);
    AProtocolGPsValidTimeRcvReg(nullptr);
    AProtocolSpeedRcvReg(nullptr);
}

class Positioning : public LogTest {
protected:
    // g_seen and g_log are set before registration, so a callback never meets results from an
    // earlier test.
    void SetUp() override {
        g_seen = Seen{};
        g_log = &log;
        RegisterAll();
    }
    // The callbacks are removed before the log pointer they use is dropped.
    void TearDown() override {
        UnregisterAll();
        g_log = nullptr;
    }
    // Sends one message through the parser with fresh results and an empty log, so later checks
    // concern this message alone. The parser is expected to return 1 even for an id that nothing
    // handles. Registrations are left as they are.
    void Dispatch(const std::string &text) {
        g_seen = Seen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(text.c_str()), 1);
    }
    // Passes on an empty log, so callers check the lines themselves as well. It also ties each
    // record to the source file that logs these messages.
    void ExpectAllLevel(int level) const {
        for (const aphost::LogRecord &r : log.records) {
            EXPECT_EQ(r.level, level) << r.text;
            EXPECT_EQ(r.file, "func/AProtocolSysInfo.cpp") << r.text;
        }
    }
};

// ---- 30100, GPS time ------------------------------------------------------------

TEST_F(Positioning, GpsTimeNarrowsItsFieldsAndReducesTheValidFlag) {
    struct Case {
        const char *text;
        int valid;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {R"({"Id":30100,"GpsValid":1,"Year":2024,"Month":5,"Day":6,"Hour":7,"Minute":8,"Second":9})", 1, 2024, 5, 6, 7,
         8, 9},
        {R"({"Id":30100,"GpsValid":7,"Year":70000,"Month":300})", 1, 4464, 44, 0, 0, 0, 0},
        {R"({"Id":30100,"GpsValid":0,"Year":40000,"Day":-1,"Hour":256,"Minute":511})", 0, -25536, 0, 255, 0, 255, 0},
        {R"({"Id":30100,"Year":-1,"Second":59})", 0, -1, 0, 0, 0, 0, 59},
        {R"({"Id":30100,"GpsValid":-3,"Year":"2025"})", 1, 2025, 0, 0, 0, 0, 0},
        {R"({"Id":30100})", 0, 0, 0, 0, 0, 0, 0},
        {R"({"Id":30100,"GpsValid":null,"Year":null})", 0, 0, 0, 0, 0, 0, 0},
    };
    // The year is kept in 16 signed bits and the other fields in 8 unsigned ones, so values wrap:
    // 70000 gives 4464, 40000 gives 40000 - 65536 = -25536, 300 gives 44, -1 gives 255 and 256
    // gives 0. Any non-zero flag becomes 1, including -3. Missing and null members read as 0, and
    // the string "2025" is converted.
    for (const Case &c : cases) {
        Dispatch(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_TRUE(g_seen.hadData) << "the GPS time decoder always passes its record";
        EXPECT_EQ(g_seen.first, c.valid) << c.text;
        EXPECT_EQ(g_seen.time.n16Year, c.year) << c.text;
        EXPECT_EQ(g_seen.time.u8Month, c.month) << c.text;
        EXPECT_EQ(g_seen.time.u8Day, c.day) << c.text;
        EXPECT_EQ(g_seen.time.u8Hour, c.hour) << c.text;
        EXPECT_EQ(g_seen.time.u8Minute, c.minute) << c.text;
        EXPECT_EQ(g_seen.time.u8Second, c.second) << c.text;
        char line[160];
        // The line is built from the narrowed values, so the log must show what the callback
        // received and not what the message said.
        std::snprintf(line, sizeof line, "Vela Rcv GpsTime Ok : Valid(%d), (%d-%d-%d-%d-%d-%d)", c.valid, c.year,
                      c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(OnlyLine(), line);
        EXPECT_EQ(OnlyLevel(), 2);
        EXPECT_EQ(g_seen.linesAtCall, 1u);
    }
}

TEST_F(Positioning, GpsTimeHandlerWithoutARecordLogsOnlyTheFlag) {
    // Calls the handler directly, because the decoder passes a record for each message and would
    // not reach the NULL path. The date part is then left out of the line.
    AProtocolGPSTimeRcv(1, nullptr);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_FALSE(g_seen.hadData);
    EXPECT_EQ(OnlyLine(), "Vela Rcv GpsTime Ok : Valid(1)");
    EXPECT_EQ(OnlyLevel(), 2);
}

// ---- 30600, NMEA -------------------------------------------------------------------

TEST_F(Positioning, NmeaTextReachesTheCallbackOnlyWithRet0) {
    struct Case {
        const char *text;
        int ret;
        const char *nmea;  // nullptr: NULL delivered
        const char *line;
    } cases[] = {
        {R"({"Id":30600,"Ret":0,"NmeaData":"$GPGGA,1,2*47"})", 0, "$GPGGA,1,2*47", "Vela Rcv Nema Ok : ($GPGGA,1,2*47)"},
        {R"({"Id":30600,"NmeaData":"$GPRMC","Ret":0})", 0, "$GPRMC", "Vela Rcv Nema Ok : ($GPRMC)"},
        {R"({"Id":30600,"Ret":0,"NmeaData":""})", 0, "", "Vela Rcv Nema Ok : ()"},
        {R"({"Id":30600,"Ret":5,"NmeaData":"$GPGGA"})", 5, nullptr, "Vela Rcv Nema Ok : (5)"},
        {R"({"Id":30600,"Ret":0})", 0, nullptr, "Vela Rcv Nema Ok : (0)"},
        {R"({"Id":30600,"Ret":0,"NmeaData":null})", 0, nullptr, "Vela Rcv Nema Ok : (0)"},
        {R"({"Id":30600,"NmeaData":"$GPGGA"})", -1, nullptr, "Vela Rcv Nema Ok : (-1)"},
        {R"({"Id":30600})", -1, nullptr, "Vela Rcv Nema Ok : (-1)"},
        {R"({"Id":30600,"Ret":-2})", -2, nullptr, "Vela Rcv Nema Ok : (-2)"},
    };
    // Text is delivered when Ret is 0 and NmeaData is present; otherwise the callback gets NULL
    // and the line shows Ret in place of the text. A missing Ret reads as -1, so text without it
    // is withheld. An empty string still counts as data, while null does not.
    for (const Case &c : cases) {
        Dispatch(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.first, c.ret) << c.text;
        EXPECT_EQ(g_seen.hadData, c.nmea != nullptr) << c.text;
        // With NULL there is no text to compare; the hadData check above has already covered that
        // case.
        if (c.nmea) {
            EXPECT_EQ(g_seen.text, c.nmea);
        }
        EXPECT_EQ(OnlyLine(), c.line);
        // Successful NMEA lines use level 8, the level of the failure lines, whereas GPS time logs
        // success at level 2.
        EXPECT_EQ(OnlyLevel(), 8);
        EXPECT_EQ(g_seen.linesAtCall, 1u);
    }
}

// ---- 30603, satellites -----------------------------------------------------------

std::string SatelliteElements(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) {
        if (i) s += ",";
        s += R"({"Type":)" + std::to_string(i + 1) + R"(,"Number":)" + std::to_string(i + 100) + R"(,"CNo":)" +
             std::to_string(i + 20) + "}";
    }
    return s + "]";
}

struct Entry {
    int type, number, cno;
};

TEST_F(Positioning, SatellitesTakeAtMost24ElementsAndLogEveryEntry) {
    struct Case {
        const char *what;
        std::string text;
        int total, cnt38, cnt40;
        std::vector<Entry> entries;  // the non-zero ones, from index 0
    };
    // The same numbers as SatelliteElements gives for its first 24 elements; change both together.
    std::vector<Entry> first24;
    for (int i = 0; i < 24; ++i) first24.push_back({i + 1, i + 100, i + 20});
    const Case cases[] = {
        {"30 elements", R"({"Id":30603,"Ret":0,"38dbCnt":9,"40dbCnt":4,"Data":)" + SatelliteElements(30) + "}", 24, 9,
         4, first24},
        {"exactly 24", R"({"Id":30603,"Ret":0,"Data":)" + SatelliteElements(24) + "}", 24, 0, 0, first24},
        {"three", R"({"Data":)" + SatelliteElements(3) + R"(,"Ret":0,"Id":30603,"40dbCnt":2})", 3, 0, 2,
         {{1, 100, 20}, {2, 101, 21}, {3, 102, 22}}},
        {"empty array", R"({"Id":30603,"Ret":0,"38dbCnt":1,"Data":[]})", 0, 1, 0, {}},
        {"element without CNo", R"({"Id":30603,"Ret":0,"Data":[{"Type":3,"Number":17}]})", 1, 0, 0, {{3, 17, 0}}},
        {"element with CNo only", R"({"Id":30603,"Ret":0,"Data":[{"CNo":44}]})", 1, 0, 0, {{0, 0, 44}}},
        {"no Data", R"({"Id":30603,"Ret":0,"38dbCnt":5,"40dbCnt":6})", 0, 5, 6, {}},
        {"Data not an array", R"({"Id":30603,"Ret":0,"Data":{"Type":1,"Number":2,"CNo":3}})", 0, 0, 0, {}},
        {"Data a number", R"({"Id":30603,"Ret":0,"Data":3})", 0, 0, 0, {}},
        {"Data null", R"({"Id":30603,"Ret":0,"Data":null})", 0, 0, 0, {}},
        {"non-object elements keep their places",
         R"({"Id":30603,"Ret":0,"Data":[7,{"Type":2,"Number":5,"CNo":30},null,"x",[1],{"Type":9}]})", 6, 0, 0,
         {{0, 0, 0}, {2, 5, 30}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {9, 0, 0}}},
    };
    // The total counts array places, up to 24, and not usable entries: the mixed array gives 6
    // although two of its elements are objects. The others stay as zero entries, so {"Type":9}
    // remains at index 5. Data that is missing or not an array gives a total of 0, but the record
    // and both counters are still delivered.
    for (const Case &c : cases) {
        Dispatch(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.what;
        EXPECT_EQ(g_seen.first, 0) << c.what;
        ASSERT_TRUE(g_seen.hadData) << c.what;
        const tagSTSatlliteInfo &s = g_seen.sat;
        EXPECT_EQ(s.n32Total, c.total) << c.what;
        EXPECT_EQ(s.n32Cnt38db, c.cnt38) << c.what;
        EXPECT_EQ(s.n32Cnt40db, c.cnt40) << c.what;
        // The summary line comes first, followed by one line for each of the 24 places, which
        // makes 25 whatever the total is.
        std::vector<std::string> lines = {"Vela Rcv SatlliteInfo Ok : Ret(0),Total(" + std::to_string(c.total) +
                                          "),38db(" + std::to_string(c.cnt38) + "),40db(" + std::to_string(c.cnt40) +
                                          ")"};
        // Runs over the full record and not just the filled part, so entries beyond the total must
        // be zero and are still logged.
        for (std::size_t i = 0; i < 24; ++i) {
            const Entry e = i < c.entries.size() ? c.entries[i] : Entry{0, 0, 0};
            EXPECT_EQ(s.stData[i].n32Type, e.type) << c.what << " entry " << i;
            EXPECT_EQ(s.stData[i].n32Number, e.number) << c.what << " entry " << i;
            EXPECT_EQ(s.stData[i].n32CNo, e.cno) << c.what << " entry " << i;
            lines.push_back("Type(" + std::to_string(e.type) + "),Num(" + std::to_string(e.number) + "),SNR(" +
                            std::to_string(e.cno) + ")");
        }
        EXPECT_EQ(Lines(), lines) << c.what;
        ExpectAllLevel(2);
        EXPECT_EQ(g_seen.linesAtCall, 25u) << "all 25 lines come before the callback";
    }
}

TEST_F(Positioning, SatellitesWithoutRet0ReachTheCallbackAsRetAndNull) {
    struct Case {
        const char *text;
        int ret;
    } cases[] = {
        {R"({"Id":30603,"Data":[{"Type":1}]})", -1},
        {R"({"Id":30603,"Ret":3,"38dbCnt":9,"Data":[{"Type":1}]})", 3},
        {R"({"Id":30603,"Ret":null})", -1},
    };
    // Satellite data in the message is ignored unless Ret is 0: the callback gets the code and
    // NULL, and the 24 entry lines are left out. A missing or null Ret reads as -1.
    for (const Case &c : cases) {
        Dispatch(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.first, c.ret) << c.text;
        EXPECT_FALSE(g_seen.hadData) << c.text;
        EXPECT_EQ(OnlyLine(), "Vela Rcv SatlliteInfo Ok : Ret(" + std::to_string(c.ret) + ")");
        EXPECT_EQ(OnlyLevel(), 2);
    }
}

// ---- 30604, dead reckoning ---------------------------------------------------------

TEST_F(Positioning, DeadReckoningFillsNineFieldsAndLogsPitchRollYawOrder) {
    // Nine different values, so two swapped fields cannot pass. All have exact binary forms, which
    // is why plain equality works for floats as well as doubles.
    Dispatch(R"({"Id":30604,"Ret":0,"GroyRoll":1.5,"GroyPitch":2.5,"GroyYaw":3.5,"AcceRoll":4.25,"AccePitch":5.25,)"
             R"("AcceYaw":6.25,"InstallRoll":7.125,"InstallPitch":8.125,"InstallYaw":9.125})");
    ASSERT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.first, 0);
    ASSERT_TRUE(g_seen.hadData);
    const tagSTDrInfo &d = g_seen.dr;
    EXPECT_EQ(d.f64GroyRoll, 1.5);
    EXPECT_EQ(d.f64GroyPitch, 2.5);
    EXPECT_EQ(d.f64GroyYaw, 3.5);
    EXPECT_EQ(d.f32AcceRoll, 4.25f);
    EXPECT_EQ(d.f32AccePitch, 5.25f);
    EXPECT_EQ(d.f32AcceYaw, 6.25f);
    EXPECT_EQ(d.f64InstallRoll, 7.125);
    EXPECT_EQ(d.f64InstallPitch, 8.125);
    EXPECT_EQ(d.f64InstallYaw, 9.125);
    // The log order differs from the record order and between groups. Gyro and angle values go
    // pitch, roll, yaw, while the acceleration goes pitch, yaw, roll: AceX is 5.25, AceY 6.25 and
    // AceZ 4.25.
    EXPECT_EQ(OnlyLine(),
              "Vela Rcv DrInfo Ok : Ret(0),GroyP(2.500000),GroyR(1.500000),GroyY(3.500000),AceX(5.250000),"
              "AceY(6.250000),AceZ(4.250000),AngleX(8.125000),AngleY(7.125000),AngleZ(9.125000)");
    EXPECT_EQ(OnlyLevel(), 2);
    EXPECT_EQ(g_seen.linesAtCall, 1u);
}

TEST_F(Positioning, DeadReckoningNarrowsOnlyTheAccelerometerToFloat) {
    // 0.1 has no exact binary form, so its float and double values differ and reveal the type of
    // each field. 1e-50 is below the smallest float and becomes 0.
    Dispatch(R"({"Id":30604,"Ret":0,"GroyRoll":0.1,"AcceRoll":0.1,"AccePitch":1e-50,"InstallYaw":0.1})");
    ASSERT_TRUE(g_seen.hadData);
    EXPECT_EQ(g_seen.dr.f64GroyRoll, 0.1);
    EXPECT_EQ(g_seen.dr.f32AcceRoll, 0.1f);
    EXPECT_EQ(g_seen.dr.f32AccePitch, 0.0f);
    EXPECT_EQ(g_seen.dr.f64InstallYaw, 0.1);
    // GroyPitch is not in the message, and a missing member reads as zero.
    EXPECT_EQ(g_seen.dr.f64GroyPitch, 0.0);
}

TEST_F(Positioning, DeadReckoningWithOnlyRet0DeliversNineZeros) {
    // Ret 0 alone is enough to get a record; the callback receives zeros here, not NULL.
    Dispatch(R"({"Id":30604,"Ret":0})");
    ASSERT_TRUE(g_seen.hadData);
    const tagSTDrInfo &d = g_seen.dr;
    // The float fields widen to double, so one loop can check all nine.
    const double all[] = {d.f64GroyRoll,    d.f64GroyPitch,    d.f64GroyYaw,    d.f32AcceRoll,   d.f32AccePitch,
                          d.f32AcceYaw,     d.f64InstallYaw,   d.f64InstallPitch, d.f64InstallRoll};
    for (double v : all) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(OnlyLine(),
              "Vela Rcv DrInfo Ok : Ret(0),GroyP(0.000000),GroyR(0.000000),GroyY(0.000000),AceX(0.000000),"
              "AceY(0.000000),AceZ(0.000000),AngleX(0.000000),AngleY(0.000000),AngleZ(0.000000)");
}

TEST_F(Positioning, DeadReckoningWithoutRet0ReachesTheCallbackAsRetAndNull) {
    struct Case {
        const char *text;
        int ret;
    } cases[] = {{R"({"Id":30604,"GroyRoll":1})", -1}, {R"({"Id":30604,"Ret":2,"GroyRoll":1})", 2}};
    // The gyro value is present in both messages but is withheld, since Ret is missing in one and
    // 2 in the other.
    for (const Case &c : cases) {
        Dispatch(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.first, c.ret);
        EXPECT_FALSE(g_seen.hadData);
        EXPECT_EQ(OnlyLine(), "Vela Rcv DrInfo Ok : Ret(" + std::to_string(c.ret) + ")");
        EXPECT_EQ(OnlyLevel(), 2);
    }
}

// ---- 30605 and 30606, valid time and speed -----------------------------------------

TEST_F(Positioning, ValidTimeAndSpeedDeliverTheirValueOrZero) {
    // One table serves both messages. A time of -100 marks a speed row, and the speed of -1 in the
    // time rows is a filler that is not compared.
    struct Case {
        const char *text;
        int time;       // for 30605
        float speed;    // for 30606
        const char *line;
    } cases[] = {
        {R"({"Id":30605,"Time":123})", 123, -1, "Vela Rcv GpsValidTime Ok : (123)"},
        {R"({"Id":30605,"Time":-5,"Ret":9})", -5, -1, "Vela Rcv GpsValidTime Ok : (-5)"},
        {R"({"Id":30605})", 0, -1, "Vela Rcv GpsValidTime Ok : (0)"},
        {R"({"Id":30606,"Speed":12.345678901})", -100, 12.345678901f, "Vela Rcv Speed Ok : 12.345679"},
        {R"({"Id":30606,"Speed":60})", -100, 60.0f, "Vela Rcv Speed Ok : 60.000000"},
        {R"({"Id":30606})", -100, 0.0f, "Vela Rcv Speed Ok : 0.000000"},
    };
    // Neither message depends on Ret: a time of -5 arrives although Ret is 9. A missing value is
    // delivered as 0. Speed is narrowed to float, so 12.345678901 is logged as 12.345679.
    for (const Case &c : cases) {
        Dispatch(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        // Picks the field to compare, because the time arrives through the shared integer and the
        // speed through its own field.
        if (c.time != -100) {
            EXPECT_EQ(g_seen.first, c.time) << c.text;
        } else {
            EXPECT_EQ(g_seen.speed, c.speed) << c.text;
        }
        EXPECT_EQ(OnlyLine(), c.line);
        EXPECT_EQ(OnlyLevel(), 8);
        EXPECT_EQ(g_seen.linesAtCall, 1u);
    }
}

// ---- no callbacks, no messages ------------------------------------------------------

TEST_F(Positioning, WithoutCallbacksEachMessageWritesItsFailureLineOnly) {
    // Undoes the registration from SetUp before any message is sent; TearDown later empties the
    // slots once more.
    UnregisterAll();
    struct Case {
        const char *text;
        const char *line;
    } cases[] = {
        {R"({"Id":30100,"GpsValid":1})", "Vela Rcv GpsTime Failed : Callback Unregister"},
        {R"({"Id":30600,"Ret":0,"NmeaData":"$GP"})", "Vela Rcv Nema Failed : Callback Unregister"},
        {R"({"Id":30603,"Ret":0,"Data":[{"Type":1}]})", "Vela Rcv SatlliteInfo Failed : Callback Unregister"},
        {R"({"Id":30603})", "Vela Rcv SatlliteInfo Failed : Callback Unregister"},
        {R"({"Id":30604,"Ret":0})", "Vela Rcv DrInfo Failed : Callback Unregister"},
        {R"({"Id":30605,"Time":1})", "Vela Rcv GpsValidTime Failed : Callback Unregister"},
        {R"({"Id":30606,"Speed":1})", "Vela Rcv Speed Failed : Callback Unregister"},
    };
    // The missing callback decides the outcome whatever Ret says: satellites without Ret give the
    // same failure line as with Ret 0. Failures are logged at level 8, also for messages that log
    // success at level 2.
    for (const Case &c : cases) {
        Dispatch(c.text);
        EXPECT_EQ(OnlyLine(), c.line) << c.text;
        ExpectAllLevel(8);
    }
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(Positioning, IdentifiersWithoutAMessageCallNothingAndLogNothing) {
    const char *cases[] = {
        R"({"Id":30601,"Ret":0,"NmeaData":"x","Time":1,"Speed":1})",
        R"({"Id":30602,"Ret":0,"Data":[]})",
        R"({"Id":30607,"Ret":0,"Speed":1})",
        R"({"Id":30699,"Ret":0})",
        R"({"Id":30103,"GpsValid":1})",
    };
    // The callbacks are registered and the messages carry members that neighbouring ids would
    // read, so the silence comes from the id itself. Dispatch still expects the parser to return
    // 1.
    for (const char *t : cases) {
        Dispatch(t);
        EXPECT_EQ(g_seen.calls, 0) << t;
        EXPECT_TRUE(Lines().empty()) << t;
    }
}

TEST_F(Positioning, ARegistrationReplacesTheEarlierCallback) {
    // Static, because a lambda can become a plain function pointer only if it captures nothing. It
    // is set to 0 again below, since its value outlives a single run of the test.
    static int other = 0;
    other = 0;
    AProtocolSpeedRcvReg([](float) { ++other; });
    Dispatch(R"({"Id":30606,"Speed":1})");
    EXPECT_EQ(other, 1);
    // The earlier callback is replaced, not chained: it must not run beside the new one.
    EXPECT_EQ(g_seen.calls, 0);
}

}  // namespace
