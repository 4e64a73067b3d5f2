// What must come out the same on the 32-bit ARM head unit as on x86_64: the
// layout of the plain records, the narrowing of received numbers into int16,
// uint8, uint32, bool and float fields, and bytes of 0x80 and up (char is
// unsigned on ARM, signed on x86_64) in texts both ways. The suite runs on
// both targets (ci/armhf.sh runs it under qemu), so each literal below is a
// value both must produce.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Support.h"

namespace {

// ---- layouts --------------------------------------------------------------------
// Doubles are 8-byte aligned inside records on both ABIs (ARM EABI and
// x86_64 alike), bools are one byte, and nothing else is wider than 4: the
// plain records have one layout. A target where this does not hold (a
// 4-byte double alignment, as on i386) fails to build here.
static_assert(sizeof(tagSTGroyAngle) == 32 && offsetof(tagSTGroyAngle, f64YawAngle) == 8, "gyro record layout");
static_assert(sizeof(tagSTDrInfo) == 64 && offsetof(tagSTDrInfo, f32AcceRoll) == 24 &&
                  offsetof(tagSTDrInfo, f64InstallYaw) == 40,
              "dead-reckoning record layout");
static_assert(sizeof(tagSTGpsTime) == 8 && offsetof(tagSTGpsTime, u8Month) == 2, "GPS time record layout");
static_assert(sizeof(tagSTSatlliteInfo) == 300 && sizeof(tagSTSatlliteData) == 12, "satellite record layout");
static_assert(sizeof(tagSTUDiskInfo) == 272 && offsetof(tagSTUDiskInfo, szMountPath) == 8, "U-disk record layout");
static_assert(sizeof(tagSTPoiInfo) == 976 && offsetof(tagSTPoiInfo, szName) == 20 &&
                  offsetof(tagSTPoiInfo, n32Dis) == 972,
              "place record layout");
static_assert(sizeof(tagSTGPoiDestInfo) == 628 && offsetof(tagSTGPoiDestInfo, Policy) == 216 &&
                  offsetof(tagSTGPoiDestInfo, PoiId) == 221 && offsetof(tagSTGPoiDestInfo, PoiType) == 604 &&
                  offsetof(tagSTGPoiDestInfo, CoordType) == 624,
              "destination record layout");
static_assert(sizeof(tagSTGLastMileInfo) == 204 && sizeof(tagSTCppInfo) == 1212, "last-mile and CPP record layouts");
static_assert(sizeof(tagSTKeyWordSearchInfo) == 392 && sizeof(tagSTAroundSearchInfo) == 408 &&
                  sizeof(tagSTRouteSearchInfo) == 20,
              "search record layouts");
// The enumerations carry any int, on both targets.
static_assert(sizeof(ENaviStatus_) == 4 && sizeof(ENaviOpeType_) == 4, "enumerations are ints");

// ---- narrowing -------------------------------------------------------------------

tagSTGpsTime g_time;
int g_timeCalls = 0;
float g_speed = 0;
tagSTGuideInfo g_guide;
bool g_payStatus = false;

class HostileTarget : public LogTest {
protected:
    void SetUp() override {
        g_timeCalls = 0;
        AProtocolGPSTimeRcvCbReg([](int, const tagSTGpsTime *t) { ++g_timeCalls, g_time = *t; });
        AProtocolSpeedRcvReg([](float s) { g_speed = s; });
        AProtocolTBTRcvCbReg([](const tagSTGuideInfo *g) { g_guide = *g; });
        AProtocolParkPayInfoRcvCbReg([](const tagSTGPackPayInfo *p) { g_payStatus = p->bIsPayByNoPasswd; });
    }
    void TearDown() override {
        AProtocolGPSTimeRcvCbReg(nullptr);
        AProtocolSpeedRcvReg(nullptr);
        AProtocolTBTRcvCbReg(nullptr);
        AProtocolParkPayInfoRcvCbReg(nullptr);
    }
};

TEST_F(HostileTarget, NarrowIntegersKeepTheirLowBitsOnBothTargets) {
    struct Case {
        const char *value;
        int16_t year;   // the low 16 bits, signed
        uint8_t month;  // the low 8 bits
    } cases[] = {
        {"70000", 4464, 112},    {"32767", 32767, 255},   {"32768", -32768, 0},   {"65535", -1, 255},
        {"65536", 0, 0},         {"-1", -1, 255},         {"-32769", 32767, 255}, {"300", 300, 44},
        {"255.9", 255, 255},     {"-0.5", 0, 0},          {"\"257\"", 257, 1},    {"2147483648", -1, 255},
        {"-2147483649", 0, 0},   {"1e308", -1, 255},      {"true", 1, 1},
    };
    for (const Case &c : cases) {
        const std::string text =
            std::string(R"({"Id":30100,"Year":)") + c.value + R"(,"Month":)" + c.value + "}";
        g_timeCalls = 0;
        AProtocolParase(text.c_str());
        ASSERT_EQ(g_timeCalls, 1) << text;
        EXPECT_EQ(g_time.n16Year, c.year) << text;
        EXPECT_EQ(g_time.u8Month, c.month) << text;
    }
}

TEST_F(HostileTarget, UnsignedFieldsKeepTheSaturatedIntsPattern) {
    struct Case {
        const char *value;
        uint32_t want;
    } cases[] = {
        {"-60", 4294967236u},        {"-1", 4294967295u},         {"2147483647", 2147483647u},
        {"2147483648", 2147483647u},  // json-c saturates first: never 2^31
        {"4294967295", 2147483647u},  {"-2147483648", 2147483648u}, {"-2147483649", 2147483648u},
        {"-1e308", 2147483648u},      {"\"-5\"", 4294967291u},
    };
    for (const Case &c : cases) {
        const std::string text = std::string(R"({"Id":30409,"u32LimitedSpeed":)") + c.value + "}";
        g_guide = tagSTGuideInfo{};
        AProtocolParase(text.c_str());
        EXPECT_EQ(g_guide.u32LimitedSpeed, c.want) << text;
    }
}

TEST_F(HostileTarget, FloatsAreTheNearestFloatOnBothTargets) {
    const float inf = INFINITY;
    struct Case {
        const char *value;
        float want;
    } cases[] = {
        {"0.1", 0.1f},
        {"12.345678901", 12.345679f},
        {"16777217", 16777216.0f},              // past float's 24 bits: rounds to even
        {"3.4028235e38", FLT_MAX},
        {"3.40282356e38", FLT_MAX},             // still rounds down to the largest float
        {"3.5e38", inf},                        // past it: infinity, not a wrap or a trap
        {"-1e308", -inf},
        {"1e-46", 0.0f},                        // below the smallest subnormal
        {"-1e-46", -0.0f},
        {"1.4e-45", 1.4e-45f},                  // the smallest subnormal survives
        {"-0.0", -0.0f},
        {"\"2.5\"", 2.5f},
        {"\"2.5x\"", 0.0f},
    };
    for (const Case &c : cases) {
        const std::string text = std::string(R"({"Id":30606,"Speed":)") + c.value + "}";
        g_speed = 12345.0f;
        AProtocolParase(text.c_str());
        EXPECT_EQ(g_speed, c.want) << text;
        EXPECT_EQ(std::signbit(g_speed), std::signbit(c.want)) << text;
    }
}

TEST_F(HostileTarget, FlagsAreNonZeroIntsOnBothTargets) {
    struct Case {
        const char *value;
        bool want;
    } cases[] = {
        {"0", false}, {"-0.0", false}, {"0.9", false}, {"-0.9", false}, {"\"0\"", false}, {"\"x1\"", false},
        {"1", true},  {"256", true},   {"-1", true},   {"1e308", true}, {"\"1x\"", true}, {"4294967296", true},
    };
    for (const Case &c : cases) {
        const std::string text = std::string(R"({"Id":30412,"PayStatus":)") + c.value + "}";
        g_payStatus = !c.want;
        AProtocolParase(text.c_str());
        EXPECT_EQ(g_payStatus, c.want) << text;
    }
}

// ---- bytes of 0x80 and up ------------------------------------------------------

// Every byte from 0x01 to 0xff once.
std::string AllBytes() {
    std::string s;
    for (int b = 1; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

// The JSON string body both forms write: quote, backslash and bytes below
// 0x20 escaped (the json-c form also the slash), every other byte as it is.
std::string Escaped(const std::string &s, bool slash) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '/': out += slash ? "\\/" : "/"; break;
            default:
                if (c < 0x20) {
                    char u[8];
                    std::snprintf(u, sizeof u, "\\u%04x", c);
                    out += u;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out;
}

TEST_F(HostileTarget, HighBytesGoOutUnchangedInBothForms) {
    const std::string bytes = AllBytes();
    Built t = Build([&] { return AProtocolWifiStatusNotify(1, 2, bytes.c_str()); });
    EXPECT_EQ(t.text, R"({"Id":40800,"WifiConnectStatus":1,"WifiStrength":2,"Name":")" + Escaped(bytes, false) + "\"}");

    tagSTKeyWordSearchInfo k{};
    std::memcpy(k.szKeyWord, bytes.data(), 189);
    Built j = Build([&] { return AProtocolKeyWordSearchReq(&k); });
    EXPECT_EQ(j.text, R"({ "Id": 40500, "KeyWord": ")" + Escaped(bytes.substr(0, 189), true) +
                          R"(", "Lon": 0.000000, "Lat": 0.000000, "ResultCnt": 0, "SearchCity": "" })");
}

std::string g_city, g_fixed;
int g_textCalls = 0;

TEST_F(HostileTarget, HighBytesComeInUnchanged) {
    g_textCalls = 0;
    AProtocolCurCityNameRcvCbReg([](const std::string &n) { g_city = n, ++g_textCalls; });
    AProtocolLastMileInfoRcvCbReg([](const tagSTGLastMileInfo *r) { g_fixed = r->strName, ++g_textCalls; });

    // Every byte but NUL, as JSON escapes where it must and raw elsewhere.
    const std::string bytes = AllBytes();
    const std::string body = Escaped(bytes, true);
    AProtocolParase((R"({"Id":30309,"CurCityName":")" + body + "\"}").c_str());
    AProtocolParase((R"({"Id":30410,"DestName":")" + body + "\"}").c_str());
    AProtocolCurCityNameRcvCbReg(nullptr);
    AProtocolLastMileInfoRcvCbReg(nullptr);
    ASSERT_EQ(g_textCalls, 2);
    EXPECT_EQ(g_city, bytes);
    // A fixed field keeps the first 189 bytes, cut on a byte.
    EXPECT_EQ(g_fixed, bytes.substr(0, 189));
}

}  // namespace
