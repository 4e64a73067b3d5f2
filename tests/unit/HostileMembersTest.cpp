// Hostile member values in every routed inbound message: wrong JSON types,
// numbers past 32 and 64 bits, 1e308, negative zero, texts of a megabyte,
// nesting at and past json-c's depth limit, duplicate keys. Each member read
// by each message is a row; each row meets every hostile value, and the value
// its callback receives must be json-c's conversion narrowed as the field's
// type says, or the member's default where json-c sees JSON null. Nothing may
// stay allocated afterwards.
#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "HostileSupport.h"
#include "Slots.h"
#include "Support.h"
#include "common/Catalogue.h"

namespace {

using hostile::Value;

// ---- what the callbacks received ---------------------------------------------

struct Got {
    // Selects which of the fields below counts. NullText is separate from Text so that a NULL
    // pointer and an empty text do not compare equal.
    enum Type { Int, Real, Text, NullText } type = Int;
    long long i = 0;
    double d = 0;
    std::string s;
};

// What one parse delivered. Callbacks fill it through Call and the Put functions, and CheckRows
// replaces it with a fresh one before each message, so a value left from an earlier message cannot
// satisfy a later check.
struct Seen {
    int calls = 0;
    std::map<std::string, Got> v;  // by the member's key
};
Seen g_seen;
bool g_quiet = false;  // leak passes: the callbacks keep nothing

// Calls are counted apart from the values, because some callbacks carry no arguments and would
// otherwise leave no trace, and because a second call would merely overwrite the same keys.
void Call() {
    if (!g_quiet) ++g_seen.calls;
}
// long long holds both the negative ints and the full uint32 range, so 4294967295 from a U32 field
// does not turn into -1 here.
void PutI(const char *key, long long i) {
    if (!g_quiet) g_seen.v[key] = Got{Got::Int, i, 0, {}};
}
// Float fields widen to double without change, so one function serves both widths.
void PutD(const char *key, double d) {
    if (!g_quiet) g_seen.v[key] = Got{Got::Real, 0, d, {}};
}
// The text is copied, so the later comparison does not depend on how long the callback's pointer
// stays valid. NULL is caught first because a std::string must not be built from it.
void PutS(const char *key, const char *s) {
    if (g_quiet) return;
    g_seen.v[key] = s ? Got{Got::Text, 0, 0, s} : Got{Got::NullText, 0, 0, {}};
}
// Going through c_str() means a text is recorded up to its first NUL byte.
void PutS(const char *key, const std::string &s) { PutS(key, s.c_str()); }

// Each callback records its values under the JSON key, not the name of the C field, because
// CheckRows looks them up by Member::key. NextDis, for instance, is read from u32SegmentRemainDis.
// A key spelled differently here and in Members() shows up as "the callback did not get the
// member".
void RegisterCaptures() {
    AProtocolUUIDReqCbReg([] { Call(); });
    AProtocolSysTimeReqResponseCbReg([] { Call(); });
    AProtocolNetworkSetResponseCbReg([](int open) { Call(), PutI("WifiOpenReq", open); });
    AProtocolAutoVersionRcvReg([](const tagSTAutoVersion *r) {
        Call();
        PutS("SoftVer", r->szSoftVer);
        PutS("DataVer", r->szDataVer);
        PutS("Channel", r->szChannel);
    });
    AProtocolGPSTimeRcvCbReg([](int valid, const tagSTGpsTime *t) {
        Call();
        PutI("GpsValid", valid);
        PutI("Year", t->n16Year);
        PutI("Month", t->u8Month);
        PutI("Day", t->u8Day);
        PutI("Hour", t->u8Hour);
        PutI("Minute", t->u8Minute);
        PutI("Second", t->u8Second);
    });
    AProtocolNemaRcvReg([](int ret, const char *nmea) { Call(), PutI("Ret", ret), PutS("NmeaData", nmea); });
    AProtocolSatlliteInfoRcvReg([](int ret, const tagSTSatlliteInfo *r) {
        Call();
        PutI("Ret", ret);
        // Without a record there is nothing to store but Ret. The table rows for the two counters
        // therefore send "Ret":0 along with them.
        if (r == nullptr) return;
        PutI("38dbCnt", r->n32Cnt38db);
        PutI("40dbCnt", r->n32Cnt40db);
    });
    AProtocolDrInfoRcvReg([](int ret, const tagSTDrInfo *r) {
        Call();
        PutI("Ret", ret);
        // As with the satellites, the roll, pitch and yaw rows depend on a record being passed, so
        // they also carry "Ret":0.
        if (r == nullptr) return;
        PutD("GroyRoll", r->f64GroyRoll);
        PutD("GroyPitch", r->f64GroyPitch);
        PutD("GroyYaw", r->f64GroyYaw);
        PutD("AcceRoll", r->f32AcceRoll);
        PutD("AccePitch", r->f32AccePitch);
        PutD("AcceYaw", r->f32AcceYaw);
        PutD("InstallYaw", r->f64InstallYaw);
        PutD("InstallPitch", r->f64InstallPitch);
        PutD("InstallRoll", r->f64InstallRoll);
    });
    AProtocolGPsValidTimeRcvReg([](int time) { Call(), PutI("Time", time); });
    AProtocolSpeedRcvReg([](float speed) { Call(), PutD("Speed", speed); });

    AProtocolHeartBeatRcvCbReg([](int v) { Call(), PutI("HeartBeat", v); });
    AProtocolResolutionChangeReqCbReg([](int ret, tagSTGResolution *r) {
        Call();
        PutI("Ret", ret);
        PutI("left", r->n32Left);
        PutI("top", r->n32Top);
        PutI("width", r->n32Width);
        PutI("height", r->n32Height);
        return 0;
    });
    AProtocolNaviOperateNotifyRcvCbReg([](ENaviOpeType_ type, int ret) {
        Call(), PutI("OpeType", type), PutI("Ret", ret);
        return 0;
    });
    AProtocolNaviTextRcvCbReg([](const char *t) { Call(), PutS("SoundText", t); });
    AProtocolMuteStateRcvCbReg([](int v) { Call(), PutI("MuteState", v); });
    AProtocolNaviQuerySysVolumCbReg([] { Call(); });
    AProtocolNaviVolumRcvCbReg([](int cur, int total) { Call(), PutI("CurLevel", cur), PutI("TotalLevel", total); });
    AProtocolNaviQueryAccountCbReg([] { Call(); });
    AProtocolUnregRcvCbReg([](int ret) { Call(), PutI("Ret", ret); });
    AProtocolRcvAccountInfoCbReg([](tagSTGVelaAccountInfo *r) {
        Call();
        PutS("Name", r->strName);
        PutS("AutoAccount", r->strAutoAccount);
        PutI("BindSuccess", r->bBindSuccess);
        PutI("Trigger", r->eTrigger);
        // -1 stands for no image and cannot be mistaken for a size, not even 0. DecodedSize uses
        // the same convention, so the two can be compared directly.
        PutI("Image", r->pImageData ? static_cast<long long>(r->un32ImageSize) : -1);
    });
    AProtocolLogoutRcvCbReg([](int status, const std::string &account) {
        Call(), PutI("Ret", status), PutS("Account", account);
    });
    AProtocolUnBindRcvCbReg([](const std::string &car, const std::string &app) {
        Call(), PutS("CarAccount", car), PutS("AutoAccount", app);
    });
    AProtocolRegisterRcvCbReg([] { Call(); });

    // The place list is ignored here and in the two other list callbacks below;
    // HostileListsTest.cpp checks the elements.
    AProtocolSearchResultRcvCbReg([](int ret, std::vector<tagSTPoiInfo>) { Call(), PutI("Ret", ret); });
    AProtocolRouteSearchResultRcvCbReg([](int ret, int type, std::vector<tagSTPoiInfo>) {
        Call(), PutI("Ret", ret), PutI("SearchType", type);
    });
    AProtocolCppInfoRcvCbReg([](int ret, const tagSTCppInfo *r) {
        Call();
        PutI("Ret", ret);
        // Recorded as integers, in line with the Int rows of 30300. The coordinates of 30406 and
        // 30410 go through PutD instead.
        PutI("Lon", r->f32Lon);
        PutI("Lat", r->f32Lat);
        PutS("PoiName", r->szName);
        PutS("Addr", r->szAddr);
        PutS("Tel", r->szTel);
        PutS("Province", r->szProvince);
        PutS("City", r->szCity);
        PutS("District", r->szDistrict);
    });
    AProtocolOverViewSwitchRcvCbReg([](int ret) {
        Call(), PutI("Ret", ret);
        return 0;
    });
    AProtocolMapScaleStatusRcvCbReg([](int s) { Call(), PutI("ScaleStatus", s); });
    AProtocolCurCityNameRcvCbReg([](const std::string &name) { Call(), PutS("CurCityName", name); });
    AProtocolFavoriteRcvCbReg([](int ret, int type, std::vector<tagSTPoiInfo>) {
        Call(), PutI("Ret", ret), PutI("FunctionId", type);
    });

    AProtocolDestSetRcvCbReg([](int code) { Call(), PutI("Ret", code); });
    AProtocolGoHomeRcvCbReg([](int ret) { Call(), PutI("Ret", ret); });
    AProtocolGoOfficeRcvCbReg([](int ret) { Call(), PutI("Ret", ret); });
    AProtocolPoiInfoRcvCbReg([](const tagSTGPoiDestInfo *r) {
        Call();
        PutS("PoiName", r->Name);
        PutS("PoiId", r->PoiId);
        PutS("PoiAddr", r->Addr);
        PutD("Lon", r->Lon);
        PutD("Lat", r->Lat);
        PutD("ShowLon", r->ShowLon);
        PutD("ShowLat", r->ShowLat);
        PutI("RoutingPolicy", r->Policy);
        PutI("PoiType", r->PoiType);
    });
    AProtocolHomeCompanySettingRcvCbReg([](int s) { Call(), PutI("Setting", s); });
    AProtocolPoiLabelRcvCbReg([](int l) { Call(), PutI("PoiLabel", l); });
    AProtocolRoutePreferSetRcvCbReg([](int ret, int err) { Call(), PutI("Ret", ret), PutI("Err", err); });
    // This callback and the TBT one below receive the same struct but from different keys:
    // u32TotalArrivalTime is recorded as RemainTime here and under its own name there.
    AProtocolGuidRemainRcvCbReg([](int flag, const tagSTGuideInfo *r) {
        Call();
        PutI("Ret", flag);
        PutI("RemainTime", r->u32TotalArrivalTime);
        PutI("RemainDis", r->u32TotalRemainDis);
    });
    AProtocolNaviStatRcvCbReg([](ENaviStatus_ s, int second) { Call(), PutI("NaviInfoMessage", s), PutI("NaviInfo", second); });
    AProtocolTBTRcvCbReg([](const tagSTGuideInfo *r) {
        Call();
        PutI("Type", r->uType);
        PutS("CurRoadName", r->szCurRoadName);
        PutS("NextRoadName", r->szNextRoadName);
        PutI("u32SapaDistance", r->u32SapaDistance);
        PutI("u32SapaType", r->u32SapaType);
        PutI("u32CameraDstance", r->u32CameraDstance);
        PutI("u32CameraType", r->u32CameraType);
        PutI("u32CameraSpeed", r->u32CameraSpeed);
        PutI("u32CameraIndex", r->u32CameraIndex);
        PutI("TurnId", r->u32TurnId);
        PutI("u32TotalRemainDis", r->u32TotalRemainDis);
        PutI("u32TotalArrivalTime", r->u32TotalArrivalTime);
        PutI("NextDis", r->u32SegmentRemainDis);
        PutI("u32SegmentArrivalTime", r->u32SegmentArrivalTime);
        PutI("u32CarDirection", r->u32CarDirection);
        PutI("u32LimitedSpeed", r->u32LimitedSpeed);
        PutI("u32SegmentNum", r->u32SegmentNum);
        PutI("u32CurPointNum", r->u32CurPointNum);
        PutI("RoundaboutId", r->u32Roung_About_Num);
        PutI("u32TotalAllDis", r->u32TotalAllDis);
        PutI("u32TotalAllTime", r->u32TotalAllTime);
        PutI("u32CarSpeed", r->u32CarSpeed);
        PutI("u32TrafficLightNum", r->u32TrafficLightNum);
        PutI("u32SapaNum", r->u32SapaNum);
        PutS("srSapaName", r->szSapaName);
        PutI("u32CurRoadType", r->u32CurRoadType);
        PutI("bArriveStatus", r->bArriveStatus);
    });
    AProtocolLastMileInfoRcvCbReg([](const tagSTGLastMileInfo *r) {
        Call(), PutS("DestName", r->strName), PutD("Lon", r->Lon), PutD("Lat", r->Lat);
    });
    AProtocolParkPayInfoRcvCbReg([](const tagSTGPackPayInfo *r) {
        Call();
        PutI("Scene", r->eParkMode);
        PutS("ParkName", r->strParkName);
        PutS("Title", r->strTitle);
        PutS("Content", r->strContent);
        PutI("PayStatus", r->bIsPayByNoPasswd);
        PutD("TotalFee", r->f32TotalFee);
        PutD("UnPayFee", r->f32UnPayFee);
        PutI("Year", r->Year);
        PutI("Month", r->Mon);
        PutI("Day", r->Day);
        PutI("Hour", r->Hour);
        PutI("Minute", r->Minute);
        PutI("Second", r->Second);
        PutI("StayTime", r->un32StayTime);
    });
}

// The five slots that refuse NULL can never be emptied again: they are
// filled only in a child process (RefusingChild), so that this test process
// keeps them empty for tests that need them so.
void RegisterRefusingCaptures() {
    AProtocolNaviForeGroundStatusRcvCbReg([](int status, int ret) { Call(), PutI("Status", status), PutI("Ret", ret); });
    AProtocolNaviForeGroundResponseCbReg([](int req) { Call(), PutI("ForeGroundReq", req); });
    // The bool arguments arrive as 0 or 1, which is why the matching rows are of Kind::Flag.
    AProtocolZoomMapRcvCbReg([](bool zoom, bool ret, bool scale) {
        Call(), PutI("Zoom", zoom), PutI("Ret", ret), PutI("Scale", scale);
    });
    AProtocolGoToMapRcvCbReg([](int f, bool ret) { Call(), PutI("FunctionId", f), PutI("Ret", ret); });
    AProtocolOnOffRcvCbReg([](int f, int ret) { Call(), PutI("FunctionId", f), PutI("Ret", ret); });
}

// The catalogue decides which of the two row tests takes a message. An id it does not list counts
// as plain and goes to the test that runs in this process.
bool RefusesNull(int id) {
    for (const auto &row : aprot::catalogue::kInbound)
        if (row.id == id) return row.kind == aprot::catalogue::Registration::RefusesNull;
    return false;
}

void ResetCallbacks() { slots::EmptyPlain(); }

// ---- the members of every routed message ---------------------------------------

// How a member's field takes json-c's value.
enum class Kind {
    None,    // the message reads no member: any member is ignored
    Int,     // int32: json_object_get_int
    U32,     // uint32: the int's 32-bit pattern
    I16,     // int16: the int's low 16 bits
    U8,      // uint8: the int's low 8 bits
    Flag,    // 1 (true) when the int is not 0
    Float,   // json_object_get_double narrowed to float
    Double,  // json_object_get_double
    Text,    // fixed array of `cap` bytes: the text's first cap-1 bytes
    String,  // std::string or a borrowed C text: the whole text
    Image,   // base64: the decoded size, or -1 for no image
};

// One row of the table: one member of one message. The same key has a row per message because the
// defaults differ: an absent "Ret" reads as 0 in 30303, 5 in 30306, -1 in 30600 and 1 in 30703.
struct Member {
    int id;
    const char *key;
    Kind kind;
    long long dflt = 0;            // Int..Flag: the value of an absent member
    const char *dfltText = "";     // Text, String: NULL for a NULL text
    unsigned cap = 0;              // Text: the array's size
    // Pasted unchanged in front of the member by Message, so it must be complete JSON members and
    // end with a comma.
    const char *with = "";         // other members the message needs to deliver
    bool absentDrops = false;      // without the member the message calls nothing
};

// For members compared as numbers, and for the None and Image rows.
Member M(int id, const char *key, Kind kind, long long dflt = 0, const char *with = "") {
    Member m{id, key, kind};
    m.dflt = dflt;
    m.with = with;
    return m;
}
// No default is taken, since Expected returns before it would look at one.
Member Drops(int id, const char *key, Kind kind) {
    Member m{id, key, kind};
    m.absentDrops = true;
    return m;
}
// The default text stays "", so JSON null is expected to leave an empty array, not a NULL text.
Member T(int id, const char *key, unsigned cap, const char *with = "") {
    Member m{id, key, Kind::Text};
    m.cap = cap;
    m.with = with;
    return m;
}
// Passing nullptr as dflt makes the row expect a NULL pointer when the value is JSON null; any
// other default is compared as text.
Member S(int id, const char *key, const char *dflt = "", const char *with = "") {
    Member m{id, key, Kind::String};
    m.dfltText = dflt;
    m.with = with;
    return m;
}

// The table is built on the first call and kept, so the returned reference stays valid and the
// tests can walk it repeatedly. A new member needs a row here and a Put call under the same key in
// the captures.
const std::vector<Member> &Members() {
    static const std::vector<Member> v = [] {
        std::vector<Member> m;
        // These messages must call back once whatever "Junk" holds, except where json-c refuses
        // the whole text.
        for (int id : {30000, 30101, 30203, 30704, 30709}) m.push_back(M(id, "Junk", Kind::None));
        m.push_back(M(30100, "GpsValid", Kind::Flag));
        m.push_back(M(30100, "Year", Kind::I16));
        for (const char *k : {"Month", "Day", "Hour", "Minute", "Second"}) m.push_back(M(30100, k, Kind::U8));
        // SoundText is both a whole text and a member whose absence drops the message. S and Drops
        // cover one of these each, so the flag is set on a copy in a lambda that is called on the
        // spot.
        m.push_back([] { Member s = S(30201, "SoundText"); s.absentDrops = true; return s; }());
        m.push_back(M(30202, "MuteState", Kind::Int, -1));
        m.push_back(M(30204, "CurLevel", Kind::Int));
        m.push_back(M(30204, "TotalLevel", Kind::Int));
        m.push_back(M(30300, "Ret", Kind::Int));
        m.push_back(M(30300, "Lon", Kind::Int));
        m.push_back(M(30300, "Lat", Kind::Int));
        // With a cap of 190 the expected text is at most 189 bytes, which leaves room for the
        // terminating NUL.
        for (const char *k : {"PoiName", "Addr", "Tel", "Province", "City", "District"}) m.push_back(T(30300, k, 190));
        for (const char *k : {"Zoom", "Ret", "Scale"}) m.push_back(M(30301, k, Kind::Flag));
        m.push_back(M(30303, "Ret", Kind::Int));
        m.push_back(M(30305, "Ret", Kind::Flag));
        m.push_back(M(30305, "FunctionId", Kind::Int, -1));
        m.push_back(M(30306, "FunctionId", Kind::Int, -1));
        m.push_back(M(30306, "Ret", Kind::Int, 5));
        m.push_back(M(30307, "Ret", Kind::Int));
        m.push_back(M(30307, "FunctionId", Kind::Int, -1));
        m.push_back(M(30308, "ScaleStatus", Kind::Int, -1));
        m.push_back(S(30309, "CurCityName"));
        for (int id : {30400, 30402, 30403}) m.push_back(Drops(id, "Ret", Kind::Int));
        // "Ret" is needed for delivery but its value is not: 0 still calls back, with the flag at
        // 0. The two rows below rely on this when they send "Ret":0.
        m.push_back(Drops(30404, "Ret", Kind::Flag));
        m.push_back(M(30404, "RemainTime", Kind::U32, 0, R"("Ret":0,)"));
        m.push_back(M(30404, "RemainDis", Kind::U32, 0, R"("Ret":0,)"));
        for (const char *k : {"PoiName", "PoiId", "PoiAddr"}) m.push_back(T(30406, k, 190));
        for (const char *k : {"Lon", "Lat", "ShowLon", "ShowLat"}) m.push_back(M(30406, k, Kind::Float));
        m.push_back(M(30406, "RoutingPolicy", Kind::Int, -1));
        m.push_back(M(30406, "PoiType", Kind::Int, 99));
        m.push_back(M(30408, "NaviInfoMessage", Kind::Int, -1));
        m.push_back(M(30408, "NaviInfo", Kind::Int));
        for (const char *k : {"Type", "u32SapaDistance", "u32CameraDstance", "u32CameraType", "u32CameraSpeed",
                              "u32CameraIndex", "TurnId", "u32TotalRemainDis", "u32TotalArrivalTime", "NextDis",
                              "u32SegmentArrivalTime", "u32CarDirection", "u32LimitedSpeed", "u32SegmentNum",
                              "u32CurPointNum", "RoundaboutId", "u32TotalAllDis", "u32TotalAllTime", "u32CarSpeed",
                              "u32TrafficLightNum", "u32SapaNum", "u32CurRoadType"})
            m.push_back(M(30409, k, Kind::U32));
        // Kept out of the list above because its default is 1, not 0.
        m.push_back(M(30409, "u32SapaType", Kind::U32, 1));
        // Unlike the place names of 30300 and 30406, these road names are expected whole, however
        // long.
        for (const char *k : {"CurRoadName", "NextRoadName", "srSapaName"}) m.push_back(S(30409, k));
        m.push_back(M(30409, "bArriveStatus", Kind::Flag));
        m.push_back(T(30410, "DestName", 190));
        m.push_back(M(30410, "Lon", Kind::Float));
        m.push_back(M(30410, "Lat", Kind::Float));
        m.push_back(M(30411, "Setting", Kind::Int, -1));
        m.push_back(M(30412, "Scene", Kind::Int, -1));
        for (const char *k : {"ParkName", "Title", "Content"}) m.push_back(S(30412, k));
        // JSON null leaves this flag set, so the row's default is 1; a numeric 0 clears it.
        m.push_back(M(30412, "PayStatus", Kind::Flag, 1));
        m.push_back(M(30412, "TotalFee", Kind::Float));
        m.push_back(M(30412, "UnPayFee", Kind::Float));
        // Year keeps its low 16 bits: an int of 70000 would be expected as 4464, that is 70000 -
        // 65536.
        m.push_back(M(30412, "Year", Kind::I16));
        for (const char *k : {"Month", "Day", "Hour", "Minute", "Second"}) m.push_back(M(30412, k, Kind::U8));
        m.push_back(M(30412, "StayTime", Kind::U32));
        m.push_back(M(30413, "PoiLabel", Kind::Int, -1));
        m.push_back(M(30414, "Ret", Kind::Int));
        m.push_back(M(30414, "Err", Kind::Int));
        m.push_back(M(30500, "Ret", Kind::Int));
        m.push_back(M(30501, "Ret", Kind::Int));
        m.push_back(M(30502, "Ret", Kind::Int));
        m.push_back(M(30502, "SearchType", Kind::Int, 99));
        m.push_back(M(30600, "Ret", Kind::Int, -1));
        // The one row whose default is a NULL text: with "Ret":0 and a null "NmeaData" the
        // callback is still called, but gets a NULL pointer.
        m.push_back(S(30600, "NmeaData", nullptr, R"("Ret":0,)"));
        m.push_back(M(30603, "Ret", Kind::Int, -1));
        // "Ret" falls back to -1 in this message, so it is sent as 0 to get a record that holds
        // the counters.
        m.push_back(M(30603, "38dbCnt", Kind::Int, 0, R"("Ret":0,)"));
        m.push_back(M(30603, "40dbCnt", Kind::Int, 0, R"("Ret":0,)"));
        m.push_back(M(30604, "Ret", Kind::Int, -1));
        for (const char *k : {"GroyRoll", "GroyPitch", "GroyYaw", "InstallYaw", "InstallPitch", "InstallRoll"})
            m.push_back(M(30604, k, Kind::Double, 0, R"("Ret":0,)"));
        // Split from the row above because these fields are float: the expected value loses digits
        // that the Double rows keep.
        for (const char *k : {"AcceRoll", "AccePitch", "AcceYaw"})
            m.push_back(M(30604, k, Kind::Float, 0, R"("Ret":0,)"));
        m.push_back(M(30605, "Time", Kind::Int));
        m.push_back(M(30606, "Speed", Kind::Float));
        m.push_back(M(30700, "Status", Kind::Int, -1));
        m.push_back(M(30700, "Ret", Kind::Int));
        m.push_back(Drops(30701, "ForeGroundReq", Kind::Int));
        m.push_back(Drops(30702, "WifiOpenReq", Kind::Flag));
        m.push_back(M(30703, "Ret", Kind::Flag, 1));
        for (const char *k : {"left", "top", "width", "height"}) m.push_back(M(30703, k, Kind::Int));
        m.push_back(M(30705, "Ret", Kind::Flag));
        m.push_back(S(30706, "Name"));
        m.push_back(S(30706, "AutoAccount"));
        m.push_back(M(30706, "BindSuccess", Kind::Flag));
        m.push_back(M(30706, "Trigger", Kind::Int, -1));
        m.push_back(M(30706, "Image", Kind::Image, -1));
        m.push_back(M(30707, "Ret", Kind::Int));
        m.push_back(S(30707, "Account"));
        m.push_back(S(30708, "AutoAccount"));
        m.push_back(S(30708, "CarAccount"));
        m.push_back(Drops(30900, "HeartBeat", Kind::Int));
        m.push_back(M(30904, "OpeType", Kind::Int, -1));
        m.push_back(M(30904, "Ret", Kind::Int));
        // These arrays are smaller than the place fields: a cap of 64 leaves 63 bytes of text.
        for (const char *k : {"SoftVer", "DataVer", "Channel"}) m.push_back(T(31002, k, 64));
        return m;
    }();
    return v;
}

// What the member's field holds for a value json-c reads as `h`.
struct Want {
    // When false, no callback may run and got is not looked at.
    bool call = true;
    Got got;
};

// For -1 this gives 4294967295 as U32, -1 as I16, 255 as U8 and 1 as Flag. The flag tests the
// whole int, not its low bits: -2147483648 gives 0 as I16 and U8 but still 1 as Flag.
long long Narrow(Kind kind, int i) {
    switch (kind) {
        case Kind::U32: return static_cast<uint32_t>(i);
        // The mask is applied to an unsigned value, and the last cast brings the sign back: 40000
        // becomes -25536.
        case Kind::I16: return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(i) & 0xffffu));
        case Kind::U8: return static_cast<uint32_t>(i) & 0xffu;
        case Kind::Flag: return i != 0;
        default: return i;
    }
}

// The size G_base64Decode gives for a text, -1 for no image.
long long DecodedSize(const std::string &text) {
    // The size comes from the library's own decoder, so the Image row checks that the callback
    // gets what the decoder yields, not the decoding itself. The buffer belongs to the caller and
    // is released with free, which accepts NULL.
    unsigned char *data = nullptr;
    unsigned int length = 0;
    G_base64Decode(text.c_str(), 0, &data, &length);
    const long long n = data ? static_cast<long long>(length) : -1;
    std::free(data);
    return n;
}

// The order of the checks matters. A text json-c refuses delivers nothing for any kind, so that
// comes first; then come messages that read no member, then members whose absence drops the
// message. What remains is one call with a value chosen by kind.
Want Expected(const Member &m, const Value &h) {
    Want w;
    // Depth 0 because the value sits directly in the message object; the list tests pass 2 for the
    // same question.
    if (hostile::Refused(h, 0)) {
        w.call = false;
        return w;
    }
    if (m.kind == Kind::None) return w;
    // Only JSON null counts as absent. A value of the wrong type is still converted and must be
    // delivered.
    if (h.null && m.absentDrops) {
        w.call = false;
        return w;
    }
    switch (m.kind) {
        case Kind::Float:
        case Kind::Double:
            w.got.type = Got::Real;
            w.got.d = h.null ? static_cast<double>(m.dflt)
                             : m.kind == Kind::Float ? static_cast<double>(static_cast<float>(h.d)) : h.d;
            break;
        case Kind::Text:
            w.got.type = Got::Text;
            // cap must be at least 1: it is unsigned, so cap - 1 on a row left at 0 would wrap
            // around and cut nothing. T sets it for the Text rows.
            w.got.s = h.null ? m.dfltText : h.text.substr(0, m.cap - 1);
            break;
        case Kind::String:
            // Without this branch the NULL default would be assigned to a std::string.
            if (h.null && m.dfltText == nullptr) {
                w.got.type = Got::NullText;
            } else {
                w.got.type = Got::Text;
                w.got.s = h.null ? m.dfltText : h.text;
            }
            break;
        case Kind::Image:
            w.got.i = h.null ? m.dflt : DecodedSize(h.text);
            break;
        default:
            // The default is used as it stands, without narrowing, so a row must state it as the
            // field holds it. json-c clamps before the narrowing: 4294967296 reads as 2147483647,
            // so a U8 field is expected to hold 255, not 0.
            w.got.i = h.null ? m.dflt : Narrow(m.kind, h.i);
            break;
    }
    return w;
}

std::string Describe(const Got &g) {
    switch (g.type) {
        case Got::Int: return std::to_string(g.i);
        case Got::Real: {
            char b[64];
            // 17 significant digits tell any two different doubles apart, so a mismatch does not
            // print as two equal numbers.
            std::snprintf(b, sizeof b, "%.17g", g.d);
            return b;
        }
        case Got::NullText: return "(NULL text)";
        // Long texts are cut to 80 bytes plus their length, since a hostile text can be a
        // megabyte.
        default: return g.s.size() > 80 ? "\"" + g.s.substr(0, 80) + "...\" (" + std::to_string(g.s.size()) + " bytes)"
                                         : "\"" + g.s + "\"";
    }
}

bool Equal(const Got &a, const Got &b) {
    // A differing type is a mismatch in itself, so a NULL text where "" is expected fails here.
    if (a.type != b.type) return false;
    switch (a.type) {
        case Got::Int: return a.i == b.i;
        // Plain == would take negative zero for zero and would never match NaN with NaN.
        case Got::Real: return hostile::Same(a.d, b.d);
        case Got::Text: return a.s == b.s;
        default: return true;
    }
}

// For NmeaData with a value of null and a decoy this gives
// {"Id":30600,"Ret":0,"NmeaData":12345,"NmeaData":null}. If the first of the two won, the 12345
// would show up in the result. The value is raw JSON and is not escaped.
std::string Message(const Member &m, const std::string &value, bool decoy) {
    std::string t = "{\"Id\":" + std::to_string(m.id) + "," + m.with;
    // A duplicate key: json-c keeps the last one.
    if (decoy) t += "\"" + std::string(m.key) + "\":12345,";
    return t + "\"" + m.key + "\":" + value + "}";
}

class HostileMembers : public LogTest {
protected:
    // Fills the slots that can be emptied again; the others are left alone here.
    void SetUp() override {
        RegisterCaptures();
        g_seen = Seen{};
        g_quiet = false;
    }
    void TearDown() override {
        ResetCallbacks();
        // The leak test switches the captures to quiet, and without this a later test would see no
        // calls.
        g_quiet = false;
    }
};

// Guards the table against a message added to the catalogue without rows. It compares message ids,
// so a new member of a message already listed is not noticed here.
TEST_F(HostileMembers, EveryRoutedMessageHasItsMembersInTheTable) {
    std::set<int> covered;
    for (const Member &m : Members()) covered.insert(m.id);
    for (const auto &row : aprot::catalogue::kInbound) {
        if (row.decoder == aprot::catalogue::Decoder::HostOnly) continue;
        EXPECT_EQ(covered.count(row.id), 1u) << row.id << " (" << row.handler << ") has no hostile rows";
    }
}

// Runs every row of the messages `pick` selects against every hostile value,
// with and without a duplicate key before it; returns what went wrong.
template <class Pick>
std::vector<std::string> CheckRows(Pick pick, aphost::RecordingSink &log) {
    // Mismatches are returned as text rather than reported on the spot, because one caller runs in
    // a child process and has to print them and turn them into an exit code.
    std::vector<std::string> bad;
    for (const Member &m : Members()) {
        if (!pick(m.id)) continue;
        for (const Value &h : hostile::Values()) {
            for (bool decoy : {false, true}) {
                const std::string text = Message(m, h.json, decoy);
                const std::string what = std::to_string(m.id) + " \"" + m.key + "\" = " + h.name +
                                         (decoy ? " (after a duplicate)" : "");
                g_seen = Seen{};
                // The return value must be 1 even for a message json-c refuses; refusal shows in
                // the missing callback.
                if (AProtocolParase(text.c_str()) != 1) bad.push_back(what + ": AProtocolParase did not return 1");
                const Want w = Expected(m, h);
                if (!w.call) {
                    if (g_seen.calls != 0) bad.push_back(what + ": the callback was called");
                    continue;
                }
                // Two calls are as wrong as none. The value is not compared in that case, since it
                // would repeat the same failure.
                if (g_seen.calls != 1) {
                    bad.push_back(what + ": " + std::to_string(g_seen.calls) + " callback calls instead of 1");
                    continue;
                }
                // The captures of these messages store no member, so the call count is the whole
                // check.
                if (m.kind == Kind::None) continue;
                const auto it = g_seen.v.find(m.key);
                if (it == g_seen.v.end()) {
                    bad.push_back(what + ": the callback did not get the member");
                } else if (!Equal(it->second, w.got)) {
                    bad.push_back(what + ": got " + Describe(it->second) + ", want " + Describe(w.got));
                }
            }
            // Runs after both variants of a value, so the log records of megabyte messages do not
            // pile up over the whole table.
            log.Clear();
        }
    }
    return bad;
}

// Takes the rows the next test leaves out: the two selections are opposites, so together they
// cover the whole table.
TEST_F(HostileMembers, EachMemberTakesJsonCsConversionOrItsDefault) {
    for (const std::string &b : CheckRows([](int id) { return !RefusesNull(id); }, log)) ADD_FAILURE() << b;
}

// The child inherits the captures registered by SetUp, adds the refusing slots and reports through
// its exit code. _Exit skips the normal shutdown, including the flushing of streams, so stderr is
// flushed by hand before it.
TEST_F(HostileMembers, EachMemberOfTheNullRefusingSlotsToo) {
    // In a child process (forked, so that it runs under qemu too): see
    // RegisterRefusingCaptures.
    EXPECT_EXIT(
        {
            RegisterRefusingCaptures();
            const std::vector<std::string> bad = CheckRows(RefusesNull, log);
            for (const std::string &b : bad) std::fprintf(stderr, "%s\n", b.c_str());
            std::fflush(stderr);
            std::_Exit(bad.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HostileMembers, NothingStaysAllocated) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable (sanitizers check leaks there)";
    // The callbacks keep nothing and the log lines are dropped unformatted,
    // so that every allocation counted is the library's (and json-c's).
    g_quiet = true;
    aphost::LogSink *previous = aphost::SetLogSink(nullptr, 0);
    for (const Member &m : Members()) {
        for (const Value &h : hostile::Values()) {
            // The duplicate key is always included, so the first value, which json-c replaces
            // while parsing, must be released as well.
            const std::string text = Message(m, h.json, true);
            // The message is built before counting starts, and the count is read before the hooks
            // stop. The check follows after that, so its own allocations stay out of the result.
            allochook::Start();
            AProtocolParase(text.c_str());
            const long live = allochook::Live();
            allochook::Stop();
            EXPECT_EQ(live, 0) << m.id << " \"" << m.key << "\" = " << h.name;
        }
    }
    // Puts the earlier sink back for the tests that follow; g_quiet is reset by TearDown.
    aphost::SetLogSink(previous, 0);
}

}  // namespace
