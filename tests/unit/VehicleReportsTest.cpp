// Vehicle and system state reports: every builder's exact text and block, the
// UUID and car number limits, the optional records and texts that do not fit.
#include <json-c/json.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Support.h"

namespace {

// A namespace-scope constant, so that a captureless lambda in kBuilders can take its address. The
// initialising lambda is called on the spot because the path array has to be filled with strcpy.
// The free size of -1 appears in the expected row as it is, so the field must be written signed.
const tagSTUDiskInfo kDisk = [] {
    tagSTUDiskInfo d;
    d.bReady = 1;
    d.n32DiskType = 2;
    std::strcpy(d.szMountPath, "/mnt/usb0");
    d.n32TotalSize = 32000;
    d.n32FreeSize = -1;
    return d;
}();

// 0.1 has no exact double and -2.25 is negative; with the six decimals of the report they must
// still read 0.100000 and -2.250000.
const tagSTGroyAngle kGyro = [] {
    tagSTGroyAngle g;
    g.n32Valid = 1;
    g.f64YawAngle = 359.5;
    g.f64PitchAngle = -2.25;
    g.f64RollAngle = 0.1;
    return g;
}();

// `build` is a plain function pointer, so the lambda of a row can capture nothing and must work
// from literals and namespace constants. `block` is the size of the allocation, not of the text:
// the car state report takes 64 bytes for a status of 3 and for INT_MIN alike.
struct BuilderCase {
    const char *what;
    char *(*build)();
    const char *text;
    std::size_t block;
};

// One row per builder (and per form of the wifi report), ordinary values.
const BuilderCase kBuilders[] = {
    {"uuid", [] { return AProtocolUUIDNotify("0123456789abcdef"); }, R"({"Id":40000,"UUID":"0123456789abcdef"})", 128},
    {"illumination", [] { return AProtocolIllumiStatusNotify(1); }, R"({"Id":40001,"IllumiStatus":1})", 128},
    {"oil: alert first in, percent first out", [] { return AProtocolOilStatusNotify(1, 50.5f, 120.0f, 300.25f); },
     R"({"Id":40002,"Percent":50.500000,"Alert":1,"DTG":120.000000,"CrusingDis":300.250000})", 256},
    {"oil: floats widened as they are", [] { return AProtocolOilStatusNotify(-3, 0.1f, -0.0f, 1e6f); },
     R"({"Id":40002,"Percent":0.100000,"Alert":-3,"DTG":-0.000000,"CrusingDis":1000000.000000})", 256},
    {"car state", [] { return AProtocolCarStatNotify(3); }, R"({"Id":40003,"FunctionId":0,"Status":3})", 64},
    {"car state, extreme", [] { return AProtocolCarStatNotify(INT_MIN); },
     R"({"Id":40003,"FunctionId":0,"Status":-2147483648})", 64},
    {"u-disk", [] { return AProtocolUDiskInfoNotify(&kDisk); },
     R"({"Id":40004,"Ready":1,"DiskType":2,"MountPath":"/mnt/usb0","TotalSize":32000,"FreeSize":-1})", 512},
    {"car number", [] { return AProtocolCarNumberNotify(std::string("A12345")); },
     R"({"Id":40009,"CarNumber":"A12345"})", 64},
    {"car number, empty", [] { return AProtocolCarNumberNotify(std::string()); }, R"({"Id":40009,"CarNumber":""})",
     64},
    {"system time", [] { return AProtocolSysTimeNotify(1700000000); }, R"({"Id":40100,"SysTime":1700000000})", 64},
    {"language", [] { return AProtocolLanguageChange(2); }, R"({"Id":40105,"Lang":2})", 512},
    {"speed", [] { return AProtocolSpeedNotify(12.5f, 1000); }, R"({"Id":40106,"Speed":12.500000,"TimeStamp":1000})",
     256},
    {"gyro", [] { return AProtocolGroyAngleNotify(&kGyro); },
     R"({"Id":40107,"Valid":1,"YawAngle":359.500000,"PitchAngle":-2.250000,"RollAngle":0.100000})", 256},
    {"hard key", [] { return AProtocolHardKeyPub(5, 1); }, R"({"Id":40701,"KeyId":5,"State":1})", 128},
    {"wifi with a name", [] { return AProtocolWifiStatusNotify(1, 80, "Home"); },
     R"({"Id":40800,"WifiConnectStatus":1,"WifiStrength":80,"Name":"Home"})", 128},
    {"wifi with an empty name", [] { return AProtocolWifiStatusNotify(0, -1, ""); },
     R"({"Id":40800,"WifiConnectStatus":0,"WifiStrength":-1,"Name":""})", 128},
    {"wifi without a name", [] { return AProtocolWifiStatusNotify(1, 80, nullptr); },
     R"({"Id":40800,"WifiConnectStatus":1,"WifiStrength":80})", 128},
    {"cellular", [] { return AProtocolCellularNetStatusNotify(1, 4, 3); },
     R"({"Id":40802,"CellularNetConnectStatus":1,"CellularNetType":4,"CellularNetStrength":3})", 128},
    {"factory reset", [] { return AProtocolFactoryResetReq(); }, R"({"Id":40101})", 64},
    {"navigation run status", [] { return AProtocolNaviRunStatusReq(); }, R"({"Id":40902})", 64},
};

class VehicleReports : public LogTest {};

// A null result ends the test at once, since the later checks have no text to look at. The block
// size is compared only where the allocation hooks can measure it; text and trailing zeros are
// checked on every platform.
TEST_F(VehicleReports, EveryBuilderWritesItsTemplateIntoItsBlock) {
    for (const BuilderCase &c : kBuilders) {
        Built b = Build(c.build);
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        if (allochook::Available()) {
            EXPECT_EQ(b.block, c.block) << c.what;
        }
        EXPECT_TRUE(b.zerosBehind) << c.what;
    }
    EXPECT_TRUE(Lines().empty()) << "only the UUID builder's failures log";
}

// The helper returns the number of allocations, so the expected 1 says that a builder asks for its
// block and for nothing else. A second allocation added to a builder fails here even if its
// failure is handled.
TEST_F(VehicleReports, EveryBuilderGivesNullWhenItsBlockCannotBeAllocated) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    for (const BuilderCase &c : kBuilders) {
        // The row is recognised by its `what` text. If it were renamed in kBuilders, the UUID
        // builder would run here and its malloc line would break the empty-log check after the
        // loop.
        if (std::strcmp(c.what, "uuid") == 0) continue;  // logs; its own test below
        EXPECT_EQ(ExpectNullOnEveryAllocationFailure(c.build), 1) << c.what;
    }
    EXPECT_TRUE(Lines().empty());
}

// ---- UUID ------------------------------------------------------------------

// A sink that allocates nothing, so that leak checks around it stay exact.
class QuietSink : public aphost::LogSink {
public:
    int mallocLines = 0;
    int otherLines = 0;
    void Write(int level, const char *, int, const char *text) override {
        // Level and text must both match. The malloc line at another level, or with a changed
        // wording, counts in otherLines, and the tests expecting mallocLines to be 1 then fail.
        if (level == 8 && std::strcmp(text, "Vela Snd UUID Failed : Memory Malloc") == 0)
            ++mallocLines;
        else
            ++otherLines;
    }
};

// The limit of 64 is inclusive and counts the characters given, before escaping. The text around
// the UUID takes 22 characters, so 64 plain ones make 86 plus the NUL, which still fits the
// 128-byte block.
TEST_F(VehicleReports, UuidUpTo64CharactersIsSentWholeAndLongerOnesAreRefusedWithALine) {
    struct Case {
        std::size_t length;
        bool sent;
    } cases[] = {{0, true}, {1, true}, {63, true}, {64, true}, {65, false}, {1000, false}};
    for (const Case &c : cases) {
        // Each case must start from an empty log, because a refusal is checked as exactly one
        // record and a success as none.
        log.Clear();
        const std::string uuid(c.length, 'u');
        Built b = Build([&] { return AProtocolUUIDNotify(uuid.c_str()); });
        if (c.sent) {
            EXPECT_EQ(b.text, R"({"Id":40000,"UUID":")" + uuid + R"("})") << c.length;
            if (allochook::Available()) {
                EXPECT_EQ(b.block, 128u);
            }
            EXPECT_TRUE(Lines().empty()) << c.length;
        } else {
            EXPECT_TRUE(b.null) << c.length;
            ASSERT_EQ(log.records.size(), 1u) << c.length;
            EXPECT_EQ(log.records[0].level, 8);
            EXPECT_EQ(log.records[0].text, "Vela Snd UUID Failed : Length Beyond 64");
            EXPECT_EQ(log.records[0].file, "func/AProtocolSysInfo.cpp");
        }
    }
}

// A null result alone proves little, as a failed allocation gives null too. The first allocation
// is therefore set to fail and the failures are counted: zero means that the builder refused the
// text before asking for memory.
TEST_F(VehicleReports, UuidOverTheLimitAllocatesNothing) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    const std::string uuid(65, 'u');
    QuietSink sink;  // the length line must not allocate inside the window
    // Read before the sink is changed, because SetLogSink is given level 0 along with the new
    // sink; both old values are put back together afterwards.
    const int previousLevel = aphost::LogMinLevel();
    aphost::LogSink *previous = aphost::SetLogSink(&sink, 0);
    std::free(AProtocolUUIDNotify(uuid.c_str()));  // warms the log path up
    // The warm-up call has just logged its own length line. Without this reset the count below
    // would be 2 instead of 1.
    sink.otherLines = 0;
    allochook::Start();
    allochook::FailNth(1);
    char *p = AProtocolUUIDNotify(uuid.c_str());
    const long tried = allochook::Failures();
    // The hooks are switched off before the first EXPECT, so that whatever GoogleTest allocates
    // for a report is neither failed nor counted.
    allochook::FailNth(0);
    allochook::Stop();
    aphost::SetLogSink(previous, previousLevel);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(tried, 0) << "the length check must come before the block";
    EXPECT_EQ(sink.otherLines, 1);
    EXPECT_EQ(sink.mallocLines, 0);
}

// A null pointer is refused silently, unlike a UUID that is too long, which writes its line at
// level 8.
TEST_F(VehicleReports, NullUuidGivesNullWithoutALine) {
    Built b = Build([] { return AProtocolUUIDNotify(nullptr); });
    EXPECT_TRUE(b.null);
    EXPECT_TRUE(Lines().empty());
}

// With the 22 characters around it the text is 150 long, so the block becomes 151 bytes, exactly
// the text and its NUL, instead of the usual 128.
TEST_F(VehicleReports, UuidIsEscapedAndItsBlockGrowsToTheEscapedText) {
    // 64 quotes pass the length check and escape to 128 characters.
    const std::string uuid(64, '"');
    std::string body;
    for (int i = 0; i < 64; ++i) body += "\\\"";
    const std::string expected = R"({"Id":40000,"UUID":")" + body + R"("})";
    Built b = Build([&] { return AProtocolUUIDNotify(uuid.c_str()); });
    EXPECT_EQ(b.text, expected);
    if (allochook::Available()) {
        EXPECT_EQ(b.block, expected.size() + 1);
    }
    // The input holds a real newline and one backslash, five characters in all. The expected raw
    // string holds their two-character escapes, so the value comes out seven characters long.
    Built c = Build([] { return AProtocolUUIDNotify("a\nb\\c"); });
    EXPECT_EQ(c.text, R"({"Id":40000,"UUID":"a\nb\\c"})");
}

// Uses TEST with its own QuietSink rather than the fixture, whose recording sink could allocate
// inside the window and change the count of allocations.
TEST(VehicleReportsAllocation, UuidReportsTheFailedBlockAtLevel8) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    QuietSink sink;
    const int previousLevel = aphost::LogMinLevel();
    aphost::LogSink *previous = aphost::SetLogSink(&sink, 0);
    // Warm the log path up outside the counted window.
    std::free(AProtocolUUIDNotify(std::string(65, 'u').c_str()));
    sink.otherLines = 0;
    const long allocations = ExpectNullOnEveryAllocationFailure([] { return AProtocolUUIDNotify("abc"); });
    aphost::SetLogSink(previous, previousLevel);
    EXPECT_EQ(allocations, 1);
    // One allocation that failed once must give one line. With otherLines at 0, this also shows
    // that the successful run, if any, logs nothing.
    EXPECT_EQ(sink.mallocLines, 1);
    EXPECT_EQ(sink.otherLines, 0);
}

TEST(VehicleReportsAllocation, UuidMallocLineCarriesTheBuildersFile) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    aphost::RecordingSink log;
    // Only the first allocation is failed, which is the builder's block. The recording sink runs
    // after that and can still get memory to keep the line that is checked below.
    allochook::FailNth(1);
    char *p = AProtocolUUIDNotify("abc");
    allochook::FailNth(0);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].level, 8);
    EXPECT_EQ(log.records[0].text, "Vela Snd UUID Failed : Memory Malloc");
    EXPECT_EQ(log.records[0].file, "func/AProtocolSysInfo.cpp");
}

// ---- car number --------------------------------------------------------------

TEST_F(VehicleReports, CarNumberUpTo63CharactersIsSentWholeQuotedAndLongerGivesNull) {
    const std::string at63(63, '7');
    Built b = Build([&] { return AProtocolCarNumberNotify(at63); });
    const std::string expected = R"({"Id":40009,"CarNumber":")" + at63 + R"("})";
    EXPECT_EQ(b.text, expected);
    if (allochook::Available()) {
        EXPECT_EQ(b.block, expected.size() + 1) << "the 64-byte block grows to the text";
    }
    EXPECT_TRUE(b.zerosBehind);

    Built over = Build([] { return AProtocolCarNumberNotify(std::string(64, '7')); });
    EXPECT_TRUE(over.null);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(VehicleReports, CarNumberOverTheLimitAllocatesNothing) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // Built before the window opens, because a string of this length may need heap memory of its
    // own, which would be taken for the builder's. No quiet sink is needed, as this refusal logs
    // nothing.
    const std::string over(64, '7');
    allochook::Start();
    allochook::FailNth(1);
    char *p = AProtocolCarNumberNotify(over);
    const long tried = allochook::Failures();
    allochook::FailNth(0);
    allochook::Stop();
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(tried, 0);
}

// The car number must stay one JSON string whatever it contains. Written without escaping, the
// quotes in `1,"Evil":2` would end the string early and let the rest be read as message structure.
TEST_F(VehicleReports, CarNumberCannotAddMembersToTheMessage) {
    struct Case {
        std::string car;
        const char *text;
    } cases[] = {
        {"AB\"C", R"({"Id":40009,"CarNumber":"AB\"C"})"},
        {R"(1,"Evil":2)", R"({"Id":40009,"CarNumber":"1,\"Evil\":2"})"},
        {R"("x"})", R"({"Id":40009,"CarNumber":"\"x\"}"})"},
        {"a\\b\tc", R"({"Id":40009,"CarNumber":"a\\b\tc"})"},
    };
    for (const Case &c : cases) {
        Built b = Build([&] { return AProtocolCarNumberNotify(c.car); });
        EXPECT_EQ(b.text, c.text);
        json_object *doc = json_tokener_parse(b.text.c_str());
        ASSERT_NE(doc, nullptr) << b.text;
        // Exactly Id and CarNumber. An injected member would raise the count even if CarNumber
        // itself still read back correctly.
        EXPECT_EQ(json_object_object_length(doc), 2) << b.text;
        // `v` is borrowed from `doc`: json_object_object_get_ex takes no reference, so the string
        // must be compared before json_object_put releases the document.
        json_object *v = nullptr;
        ASSERT_TRUE(json_object_object_get_ex(doc, "CarNumber", &v));
        EXPECT_EQ(std::string(json_object_get_string(v)), c.car) << "the peer reads back the very car number";
        json_object_put(doc);
    }
}

TEST_F(VehicleReports, CarNumberWithANulInsideIsRefusedRatherThanCut) {
    // The length of 5 is needed: built from the literal alone, the string would end at the NUL and
    // be an ordinary, acceptable "AB".
    const std::string car("AB\0CD", 5);
    Built b = Build([&] { return AProtocolCarNumberNotify(car); });
    EXPECT_TRUE(b.null);
    EXPECT_TRUE(Lines().empty());
}

// ---- gyro ------------------------------------------------------------------

TEST_F(VehicleReports, NullGyroRecordGivesNullWithoutAllocating) {
    if (allochook::Available()) {
        allochook::Start();
        allochook::FailNth(1);
    }
    char *p = AProtocolGroyAngleNotify(nullptr);
    // Without the hooks nothing can be counted, so 0 stands in and the null and silence checks
    // still run instead of the whole test being skipped.
    const long tried = allochook::Available() ? allochook::Failures() : 0;
    if (allochook::Available()) {
        allochook::FailNth(0);
        allochook::Stop();
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(tried, 0);
    EXPECT_TRUE(Lines().empty());
}

std::string Fixed(double v) {
    // The longest input is -DBL_MAX: a sign, 309 digits, the point and six decimals make 317
    // characters, so 400 bytes hold it with its NUL.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

TEST_F(VehicleReports, GyroWithExtremeDoublesIsWrittenWholeInAGrownBlock) {
    struct Case {
        double yaw, pitch, roll;
    } cases[] = {{1e300, 0.0, 0.0}, {-DBL_MAX, DBL_MAX, -1e300}, {1e100, -1e50, 1e20}};
    for (const Case &c : cases) {
        tagSTGroyAngle g;
        g.n32Valid = -1;
        g.f64YawAngle = c.yaw;
        g.f64PitchAngle = c.pitch;
        g.f64RollAngle = c.roll;
        const std::string expected = R"({"Id":40107,"Valid":-1,"YawAngle":)" + Fixed(c.yaw) + R"(,"PitchAngle":)" +
                                     Fixed(c.pitch) + R"(,"RollAngle":)" + Fixed(c.roll) + "}";
        // Guards the cases themselves: up to 255 characters would fit the usual 256-byte block and
        // show no growth. The third case is just long enough, with 62 characters of fixed text and
        // 108, 59 and 28 for the angles, 257 together.
        ASSERT_GT(expected.size(), 255u);
        Built b = Build([&] { return AProtocolGroyAngleNotify(&g); });
        EXPECT_EQ(b.text, expected);
        if (allochook::Available()) {
            EXPECT_EQ(b.block, expected.size() + 1);
        }
        EXPECT_TRUE(b.zerosBehind);
    }
}

// ---- u-disk ------------------------------------------------------------------

TEST_F(VehicleReports, NullUDiskRecordGivesNull) {
    Built b = Build([] { return AProtocolUDiskInfoNotify(nullptr); });
    EXPECT_TRUE(b.null);
    EXPECT_TRUE(Lines().empty());
}

// The path fills all 256 bytes, so the builder has to stop at the end of the array and not at a
// NUL. Reading on would put bytes of other fields into the text. The whole message is 342
// characters and stays within the 512-byte block.
TEST_F(VehicleReports, UDiskMountPathIsReadOnlyWithinItsArray) {
    tagSTUDiskInfo d;
    d.bReady = 2;
    std::memset(d.szMountPath, 'p', sizeof d.szMountPath);  // no NUL at all
    d.n32TotalSize = 0x42424242;  // "BBBB" would follow the path in memory
    d.n32FreeSize = 7;
    const std::string expected = R"({"Id":40004,"Ready":2,"DiskType":0,"MountPath":")" + std::string(256, 'p') +
                                 R"(","TotalSize":1111638594,"FreeSize":7})";
    Built b = Build([&] { return AProtocolUDiskInfoNotify(&d); });
    EXPECT_EQ(b.text, expected);
    if (allochook::Available()) {
        EXPECT_EQ(b.block, 512u);
    }
}

TEST_F(VehicleReports, UDiskMountPathIsEscapedAndGrowsItsBlockWhenNeeded) {
    tagSTUDiskInfo d;
    // Nine characters, of which the backslash and the two quotes are escaped, giving twelve in the
    // message.
    std::strcpy(d.szMountPath, "C:\\usb\"0\"");
    Built b = Build([&] { return AProtocolUDiskInfoNotify(&d); });
    EXPECT_EQ(b.text, R"({"Id":40004,"Ready":0,"DiskType":0,"MountPath":"C:\\usb\"0\"","TotalSize":0,"FreeSize":0})");

    // 255 control bytes escape to six characters each.
    std::memset(d.szMountPath, '\x01', 255);
    // Index 255 is the last of the array, so this is the longest path that still has a terminator.
    // It escapes to 1530 characters; with 77 around it the text is 1607 long and the block 1608.
    d.szMountPath[255] = '\0';
    std::string body;
    for (int i = 0; i < 255; ++i) body += "\\u0001";
    const std::string expected =
        R"({"Id":40004,"Ready":0,"DiskType":0,"MountPath":")" + body + R"(","TotalSize":0,"FreeSize":0})";
    Built big = Build([&] { return AProtocolUDiskInfoNotify(&d); });
    EXPECT_EQ(big.text, expected);
    if (allochook::Available()) {
        EXPECT_EQ(big.block, expected.size() + 1);
    }
}

TEST_F(VehicleReports, UDiskRecordDefaultsToZerosAndAnEmptyPath) {
    // The const object has no initialiser, so the zeros and the empty path must come from the type
    // itself. Other tests rely on this when they leave fields such as n32DiskType unset.
    const tagSTUDiskInfo d;
    Built b = Build([&] { return AProtocolUDiskInfoNotify(&d); });
    EXPECT_EQ(b.text, R"({"Id":40004,"Ready":0,"DiskType":0,"MountPath":"","TotalSize":0,"FreeSize":0})");
}

// ---- wifi --------------------------------------------------------------------

TEST_F(VehicleReports, WifiWithALongNameGrowsItsBlockAndKeepsTheNameWhole) {
    const std::string name(200, 'n');
    const std::string expected =
        R"({"Id":40800,"WifiConnectStatus":-2147483648,"WifiStrength":2147483647,"Name":")" + name + R"("})";
    Built b = Build([&] { return AProtocolWifiStatusNotify(INT_MIN, INT_MAX, name.c_str()); });
    EXPECT_EQ(b.text, expected);
    if (allochook::Available()) {
        EXPECT_EQ(b.block, expected.size() + 1);
    }
    EXPECT_TRUE(b.zerosBehind);
}

// The exact edge of the usual block: 81 characters around the name plus 46 are 127, and the NUL
// fills the last byte. One more character in the name would no longer fit.
TEST_F(VehicleReports, WifiNameOf46CharactersFitsWithTheLargestIntegers) {
    const std::string name(46, 'n');
    Built b = Build([&] { return AProtocolWifiStatusNotify(INT_MIN, INT_MIN, name.c_str()); });
    EXPECT_EQ(b.text.size(), 127u);
    if (allochook::Available()) {
        EXPECT_EQ(b.block, 128u);
    }
}

}  // namespace
