// The catalogue of every message: identifier, direction, the function that
// builds or receives it, and for outbound templates the template and block
// size; for inbound messages also the decoder, the registration, the log
// words and the required member. Builders format from these rows, the
// dispatcher routes by them; the tool, the fuzzers, the benchmarks and the
// tests read the same rows.
#ifndef APROTOCOL_CATALOGUE_H
#define APROTOCOL_CATALOGUE_H

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "AProtocol.h"

namespace aprot::catalogue {

// How a row's text comes about decides which other fields mean something. Template rows have their
// own format and block size, Bare rows all share kBare with a block of 64, and Json rows have
// block 0 and no template, because their members are not described here.
enum class Form : unsigned char { Template, Json, Bare };

// The identifier is the key, not the builder: AProtocolPoiImportReq stands in two rows, 40408 and
// 40412, and picks between them by its selector. The rows are plain literals, so the whole table
// can be read in constant expressions.
struct Outbound {
    int id;
    const char *builder;
    Form form;
    // This is a property of the row, not computed from the template, so lengthening a template or
    // allowing longer values means looking at this number too.
    unsigned block;      // bytes; 0 for the json-c form (exact length)
    // Each template starts with the Id, filled from the row, so a builder passes only what
    // follows. The number, order and types of its values must match the remaining conversions:
    // 40201 has two more %d and its builder passes two ints.
    const char *templ;   // template form only; the bare query's is {"Id":%d}
    // Only 40800 uses it, for a message that leaves out the Name member altogether instead of
    // sending an empty one. Every other row holds nullptr here.
    const char *templ2;  // a second template, where the builder picks one
};

// The queries without values differ only in their identifier, so one format serves them all: 40200
// becomes {"Id":40200}.
inline constexpr const char *kBare = R"({"Id":%d})";

// clang-format off
inline constexpr Outbound kOutbound[] = {
    {40000, "AProtocolUUIDNotify",                Form::Template, 128, R"({"Id":%d,"UUID":"%s"})", nullptr},
    {40001, "AProtocolIllumiStatusNotify",        Form::Template, 128, R"({"Id":%d,"IllumiStatus":%d})", nullptr},
    {40002, "AProtocolOilStatusNotify",           Form::Template, 256, R"({"Id":%d,"Percent":%f,"Alert":%d,"DTG":%f,"CrusingDis":%f})", nullptr},
    {40003, "AProtocolCarStatNotify",             Form::Template, 64,  R"({"Id":%d,"FunctionId":%d,"Status":%d})", nullptr},
    {40004, "AProtocolUDiskInfoNotify",           Form::Template, 512, R"({"Id":%d,"Ready":%d,"DiskType":%d,"MountPath":"%s","TotalSize":%d,"FreeSize":%d})", nullptr},
    {40005, "AProtocolExScreenShowModeNotify",    Form::Template, 64,  R"({"Id":%d,"ScreenMode":%d})", nullptr},
    {40006, "AProtocolExScreenScaleSetNotify",    Form::Template, 64,  R"({"Id":%d,"Type":%d,"Scale":%d})", nullptr},
    {40007, "AProtocolExScreenViewModeSetNotify", Form::Template, 64,  R"({"Id":%d,"Type":%d,"ViewMode":%d})", nullptr},
    {40008, "AProtocolExScreenCarPosSetNotify",   Form::Template, 64,  R"({"Id":%d,"Type":%d,"CarPos":%d})", nullptr},
    // The car number goes out quoted and escaped like every other text, so
    // that no car number can add members to the message.
    {40009, "AProtocolCarNumberNotify",           Form::Template, 64,  R"({"Id":%d,"CarNumber":"%s"})", nullptr},
    {40100, "AProtocolSysTimeNotify",             Form::Template, 64,  R"({"Id":%d,"SysTime":%d})", nullptr},
    {40101, "AProtocolFactoryResetReq",           Form::Bare,     64,  kBare, nullptr},
    {40104, "AProtocolGpsTimeReq",                Form::Bare,     64,  kBare, nullptr},
    {40105, "AProtocolLanguageChange",            Form::Template, 512, R"({"Id":%d,"Lang":%d})", nullptr},
    {40106, "AProtocolSpeedNotify",               Form::Template, 256, R"({"Id":%d,"Speed":%f,"TimeStamp":%d})", nullptr},
    {40107, "AProtocolGroyAngleNotify",           Form::Template, 256, R"({"Id":%d,"Valid":%d,"YawAngle":%f,"PitchAngle":%f,"RollAngle":%f})", nullptr},
    {40200, "AProtocolMuteStateReq",              Form::Bare,     64,  kBare, nullptr},
    {40201, "AProtocolVolumValueNotify",          Form::Template, 64,  R"({"Id":%d,"CurLevel":%d,"TotalLevel":%d})", nullptr},
    {40300, "AProtocolGetCppReq",                 Form::Template, 64,  R"({"Id":%d,"Show":%d})", nullptr},
    {40301, "AProtocolZoomMapReq",                Form::Template, 128, R"({"Id":%d,"ZoomIn":%d})", nullptr},
    {40302, "AProtocolMapViewChangeReq",          Form::Template, 64,  R"({"Id":%d,"MapView":%d})", nullptr},
    {40303, "AProtocolOverViewSwitchReq",         Form::Template, 64,  R"({"Id":%d,"OverView":%d})", nullptr},
    // The peer expects the blank before "ForceRepalace".
    {40304, "AProtocolAddFavorite",               Form::Template, 128, R"({"Id":%d,"FavoriteType":%d, "ForceRepalace":%d})", nullptr},
    {40305, "AProtocolCancleAddFarvorite",        Form::Template, 128, R"({"Id":%d,"FavoriteType":%d})", nullptr},
    {40306, "AProtocolOnOffReq",                  Form::Template, 128, R"({"Id":%d,"FunctionId":%d,"Status":%d})", nullptr},
    {40307, "AProtocolGotoMapReq",                Form::Template, 64,  R"({"Id":%d,"FunctionId":%d})", nullptr},
    {40308, "AProtocolFavoriteReq",               Form::Template, 64,  R"({"Id":%d,"FunctionId":%d})", nullptr},
    {40309, "AProtocolCurCityNameReq",            Form::Bare,     64,  kBare, nullptr},
    {40400, "AProtocolDestSetReq",                Form::Json,     0,   nullptr, nullptr},
    {40401, "AProtocolCancelGuideReq",            Form::Bare,     64,  kBare, nullptr},
    {40402, "AProtocolGoHomeReq",                 Form::Template, 128, R"({"Id":%d,"IsGuide":%d})", nullptr},
    {40403, "AProtocolGoOfficeReq",               Form::Template, 128, R"({"Id":%d,"IsGuide":%d})", nullptr},
    {40404, "AProtocolGuideRemainReq",            Form::Bare,     64,  kBare, nullptr},
    {40405, "AProtocolHomeCompanySettingReq",     Form::Bare,     64,  kBare, nullptr},
    {40408, "AProtocolPoiImportReq",              Form::Json,     0,   nullptr, nullptr},  // selector 0
    {40410, "AProtocolRepalceMidWayPoints",       Form::Template, 128, R"({"Id":%d,"ReplaceMidPoint":%d})", nullptr},
    {40411, "AProtocolCancelPayByNoPasswdReq",    Form::Bare,     64,  kBare, nullptr},
    {40412, "AProtocolPoiImportReq",              Form::Json,     0,   nullptr, nullptr},  // any other selector
    {40413, "AProtocolRoutePreferSet",            Form::Template, 64,  R"({"Id":%d,"Prefer":%d})", nullptr},
    {40500, "AProtocolKeyWordSearchReq",          Form::Json,     0,   nullptr, nullptr},
    {40501, "AProtocolAroundSearchReq",           Form::Json,     0,   nullptr, nullptr},
    {40502, "AProtocolRouteSearchReq",            Form::Json,     0,   nullptr, nullptr},
    {40600, "AProtocolNmeaReq",                   Form::Template, 64,  R"({"Id":%d,"Open":%d})", nullptr},
    {40602, "AProtocolSatlliteInfoReq",           Form::Template, 64,  R"({"Id":%d,"Open":%d})", nullptr},
    {40603, "AProtocolDrInfoReq",                 Form::Template, 64,  R"({"Id":%d,"Open":%d})", nullptr},
    {40604, "AProtocolGpsValidTimeReq",           Form::Bare,     64,  kBare, nullptr},
    {40605, "AProtocolSpeedReq",                  Form::Bare,     64,  kBare, nullptr},
    {40700, "AProtocolNaviForeBackSwithReq",      Form::Template, 64,  R"({"Id":%d,"NaviForeBack":%d})", nullptr},
    {40701, "AProtocolHardKeyPub",                Form::Template, 128, R"({"Id":%d,"KeyId":%d,"State":%d})", nullptr},
    {40702, "AProtocolResolutionChangeReq",       Form::Template, 64,  R"({"Id":%d,"Left":%d,"Top":%d,"Width":%d,"Height":%d})", nullptr},
    {40703, "AProtocolRetroNotify",               Form::Template, 64,  R"({"Id":%d,"Retro":%d})", nullptr},
    {40704, "AProtocolBindAccountReq",            Form::Json,     0,   nullptr, nullptr},
    {40705, "AProtocolUnregVelaAccountReq",       Form::Json,     0,   nullptr, nullptr},
    {40706, "AProtocolCarAccoutNotify",           Form::Json,     0,   nullptr, nullptr},
    // With a name, and without one (a NULL name pointer).
    {40800, "AProtocolWifiStatusNotify",          Form::Template, 128, R"({"Id":%d,"WifiConnectStatus":%d,"WifiStrength":%d,"Name":"%s"})",
                                                                       R"({"Id":%d,"WifiConnectStatus":%d,"WifiStrength":%d})"},
    {40802, "AProtocolCellularNetStatusNotify",   Form::Template, 128, R"({"Id":%d,"CellularNetConnectStatus":%d,"CellularNetType":%d,"CellularNetStrength":%d})", nullptr},
    {40900, "AProtocolNaviOperateNotify",         Form::Template, 128, R"({"Id":%d,"Type":%d})", nullptr},
    {40902, "AProtocolNaviRunStatusReq",          Form::Bare,     64,  kBare, nullptr},
};
// clang-format on

// ---- inbound ----------------------------------------------------------------
//
// One row per inbound message: its identifier (0 for the two handlers only
// the host calls), who decodes it, its receive handler and its registration
// function (names and the functions themselves), the registration's kind,
// the words its log lines put after "Vela Rcv ", the member without which
// it is not delivered, and the names of the values its callback receives
// (for the tool). The dispatcher routes from these rows, the handlers take
// their words from them, and the tool, the fuzzers, the benchmarks and the
// tests find every message here; the checks below and the row tests make a
// row that disagrees with its code fail the build or the suite.

// Who decodes an inbound identifier.
enum class Decoder : unsigned char { Dispatcher, Map, Guide, Location, HostOnly };
// The kind mirrors the return type of the registration function: void for Plain, int for
// RefusesNull. Agrees checks this for every row, so the two cannot drift apart unnoticed.
enum class Registration : unsigned char { Plain, RefusesNull };

// The words of a handler's log lines; a second set where the handler picks
// one by a value (ZoomIn or ZoomOut). Empty for the handlers that log nothing.
// Most lines carry their words in the format itself; where a value picks the
// words the protocol gives the lines as "Vela Rcv %s ..." with the words as
// the argument (Carried::AsArgument).
enum class Carried : unsigned char { InFormat, AsArgument };
// The defaults make Said{} mean "logs nothing", Said{"TBT"} one set of words inside the format,
// and the three-value form words passed as an argument. A second set without a first is rejected
// by Agrees.
struct Said {
    // A null pointer marks a handler without log lines, as in the rows of 30000 and 30904.
    const char *words = nullptr;
    // Used where one handler has two wordings, as for 30301 and 30701; both of those rows also use
    // AsArgument, since the format must stay the same while the words change.
    const char *other = nullptr;
    // AsArgument also occurs with a single set of words: 30500 and 30501 share the handler
    // AProtocolSearchResultRcv, and their rows give it "KeyWordSearch" and "ARoundSearch".
    Carried how = Carried::InFormat;
};

// A row as the tool and the tests read it, the same for every message.
struct Inbound {
    // Must be unique unless it is 0. In() never returns a row with 0, so the host-only rows can be
    // reached through kRows or kInbound but not by identifier.
    int id;
    // Tied to the identifier: 303xx belongs to Map, 304xx to Guide, 306xx to Location, 0 to
    // HostOnly and the rest to Dispatcher. A new row with the wrong value stops the build.
    Decoder decoder;
    // The name as text, for readers that cannot use the function pointer. The compile-time checks
    // below do not compare it with the pointer, so change both together.
    const char *handler;
    // Like the handler's name, this text stands beside the function itself in the row and has to
    // be kept equal to it.
    const char *registration;
    // Must be RefusesNull exactly when the registration function returns int.
    Registration kind;
    Said said;
    // The name is spelled as the member appears in the message, so case matters: "Ret" for 30400,
    // "HeartBeat" for 30900.
    const char *required;  // nullptr: delivered without any particular member
    // One word for each callback parameter, in the callback's order. Agrees compares the counts,
    // not the meaning, so swapped names would still compile. A callback without parameters has the
    // empty string, not nullptr, because Names reads through the pointer.
    const char *values;    // the callback's values, named, blank-separated
};

// A row with its functions, whose types differ from message to message.
template <class H, class R>
struct Row : Inbound {
    // Kept as a typed pointer, so that code working on a row can call the handler with its real
    // parameters and no cast.
    H handle;
    // Its type is also the source for the checks: the return type gives the kind of registration
    // and the single parameter gives the callback type.
    R reg;
};

// H and R are deduced from the function pointers, so a row need not spell out its types. An
// overloaded function would leave the deduction ambiguous.
template <class H, class R>
constexpr Row<H, R> MakeRow(int id, Decoder decoder, const char *handler, H handle, const char *registration, R reg,
                            Registration kind, Said said, const char *required, const char *values) {
    // The inner braces fill the Inbound base in the order of its members, and handle and reg
    // follow. Reordering the members of Inbound means reordering this list as well, or values of
    // the same type would change places silently.
    return Row<H, R>{{id, decoder, handler, registration, kind, said, required, values}, handle, reg};
}

// clang-format off
inline constexpr auto kRows = std::make_tuple(
    MakeRow(30000, Decoder::Dispatcher, "AProtocolUUIDReqResponse", &AProtocolUUIDReqResponse,
        "AProtocolUUIDReqCbReg", &AProtocolUUIDReqCbReg, Registration::Plain,
        Said{}, nullptr, ""),
    MakeRow(0, Decoder::HostOnly, "AProtocolUDiskInfoReqResponse", &AProtocolUDiskInfoReqResponse,
        "AProtocolUDiskInfoReqCbReg", &AProtocolUDiskInfoReqCbReg, Registration::Plain,
        Said{}, nullptr, ""),
    MakeRow(30100, Decoder::Dispatcher, "AProtocolGPSTimeRcv", &AProtocolGPSTimeRcv,
        "AProtocolGPSTimeRcvCbReg", &AProtocolGPSTimeRcvCbReg, Registration::Plain,
        Said{"GpsTime"}, nullptr, "valid time"),
    MakeRow(30101, Decoder::Dispatcher, "AProtocolSysTimeRcvResponse", &AProtocolSysTimeRcvResponse,
        "AProtocolSysTimeReqResponseCbReg", &AProtocolSysTimeReqResponseCbReg, Registration::Plain,
        Said{"NaviReqSysTime"}, nullptr, ""),
    MakeRow(30201, Decoder::Dispatcher, "AProtocolNaviTextRcvResponse", &AProtocolNaviTextRcvResponse,
        "AProtocolNaviTextRcvCbReg", &AProtocolNaviTextRcvCbReg, Registration::Plain,
        Said{"NaviText"}, "SoundText", "text"),
    MakeRow(30202, Decoder::Dispatcher, "AProtocolMuteStateRcv", &AProtocolMuteStateRcv,
        "AProtocolMuteStateRcvCbReg", &AProtocolMuteStateRcvCbReg, Registration::Plain,
        Said{"MuteState"}, nullptr, "muteState"),
    MakeRow(30203, Decoder::Dispatcher, "AProtocolNaviQuerySysVolum", &AProtocolNaviQuerySysVolum,
        "AProtocolNaviQuerySysVolumCbReg", &AProtocolNaviQuerySysVolumCbReg, Registration::Plain,
        Said{"NaviQuerySysVolum"}, nullptr, ""),
    MakeRow(30204, Decoder::Dispatcher, "AProtocolNaviVolumRcv", &AProtocolNaviVolumRcv,
        "AProtocolNaviVolumRcvCbReg", &AProtocolNaviVolumRcvCbReg, Registration::Plain,
        Said{"NaviVolum"}, nullptr, "curLevel totalLevel"),
    MakeRow(30300, Decoder::Map, "AProtocolCppInfoRcv", &AProtocolCppInfoRcv,
        "AProtocolCppInfoRcvCbReg", &AProtocolCppInfoRcvCbReg, Registration::Plain,
        Said{"CppInfo"}, nullptr, "ret info"),
    MakeRow(30301, Decoder::Map, "AProtocolZoomMapResponse", &AProtocolZoomMapResponse,
        "AProtocolZoomMapRcvCbReg", &AProtocolZoomMapRcvCbReg, Registration::RefusesNull,
        Said{"ZoomIn", "ZoomOut", Carried::AsArgument}, nullptr, "zoom ret scale"),
    MakeRow(30303, Decoder::Map, "AProtocolOverViewSwitchRcv", &AProtocolOverViewSwitchRcv,
        "AProtocolOverViewSwitchRcvCbReg", &AProtocolOverViewSwitchRcvCbReg, Registration::Plain,
        Said{"OverView"}, nullptr, "ret"),
    MakeRow(30305, Decoder::Map, "AProtocolGoToMapRcv", &AProtocolGoToMapRcv,
        "AProtocolGoToMapRcvCbReg", &AProtocolGoToMapRcvCbReg, Registration::RefusesNull,
        Said{"GoToMap"}, nullptr, "functionId result"),
    MakeRow(30306, Decoder::Map, "AProtocolFuncOnOffResponse", &AProtocolFuncOnOffResponse,
        "AProtocolOnOffRcvCbReg", &AProtocolOnOffRcvCbReg, Registration::RefusesNull,
        Said{"FuncOnOff"}, nullptr, "functionId ret"),
    MakeRow(30307, Decoder::Map, "AProtocolFavoriteRcv", &AProtocolFavoriteRcv,
        "AProtocolFavoriteRcvCbReg", &AProtocolFavoriteRcvCbReg, Registration::Plain,
        Said{"Favorite"}, nullptr, "ret favType list"),
    MakeRow(0, Decoder::HostOnly, "AProtocolAddFavoriteRcv", &AProtocolAddFavoriteRcv,
        "AProtocolAddFavoriteCbReg", &AProtocolAddFavoriteCbReg, Registration::Plain,
        Said{"AddFavorite"}, nullptr, "result"),
    MakeRow(30308, Decoder::Map, "AProtocolMapScaleStatusRcv", &AProtocolMapScaleStatusRcv,
        "AProtocolMapScaleStatusRcvCbReg", &AProtocolMapScaleStatusRcvCbReg, Registration::Plain,
        Said{"MapScaleStatus"}, nullptr, "scale"),
    MakeRow(30309, Decoder::Map, "AProtocolCurCityNameRcv", &AProtocolCurCityNameRcv,
        "AProtocolCurCityNameRcvCbReg", &AProtocolCurCityNameRcvCbReg, Registration::Plain,
        Said{"CurCityName"}, nullptr, "name"),
    MakeRow(30400, Decoder::Guide, "AProtocolDestSetResultResponse", &AProtocolDestSetResultResponse,
        "AProtocolDestSetRcvCbReg", &AProtocolDestSetRcvCbReg, Registration::Plain,
        Said{"SetDest"}, "Ret", "code"),
    MakeRow(30402, Decoder::Guide, "AProtocolGoHomeRcv", &AProtocolGoHomeRcv,
        "AProtocolGoHomeRcvCbReg", &AProtocolGoHomeRcvCbReg, Registration::Plain,
        Said{"GoHome"}, "Ret", "ret"),
    MakeRow(30403, Decoder::Guide, "AProtocolGoOfficeRcv", &AProtocolGoOfficeRcv,
        "AProtocolGoOfficeRcvCbReg", &AProtocolGoOfficeRcvCbReg, Registration::Plain,
        Said{"GoOffice"}, "Ret", "ret"),
    MakeRow(30404, Decoder::Guide, "AProtocolGuidRemainResult", &AProtocolGuidRemainResult,
        "AProtocolGuidRemainRcvCbReg", &AProtocolGuidRemainRcvCbReg, Registration::Plain,
        Said{"GuidRemain"}, "Ret", "flag info"),
    MakeRow(30406, Decoder::Guide, "AProtocolPoiInfoRcv", &AProtocolPoiInfoRcv,
        "AProtocolPoiInfoRcvCbReg", &AProtocolPoiInfoRcvCbReg, Registration::Plain,
        Said{"PoiInfo"}, nullptr, "info"),
    MakeRow(30408, Decoder::Guide, "AProtocolNaviStatRcv", &AProtocolNaviStatRcv,
        "AProtocolNaviStatRcvCbReg", &AProtocolNaviStatRcvCbReg, Registration::Plain,
        Said{"NaviStatus"}, nullptr, "status second"),
    MakeRow(30409, Decoder::Guide, "AProtocolTBTNotify", &AProtocolTBTNotify,
        "AProtocolTBTRcvCbReg", &AProtocolTBTRcvCbReg, Registration::Plain,
        Said{"TBT"}, nullptr, "info"),
    MakeRow(30410, Decoder::Guide, "AProtocolLastMileInfoRcv", &AProtocolLastMileInfoRcv,
        "AProtocolLastMileInfoRcvCbReg", &AProtocolLastMileInfoRcvCbReg, Registration::Plain,
        Said{"LastMileInfo"}, nullptr, "info"),
    MakeRow(30411, Decoder::Guide, "AProtocolHomeCompanySettingRcv", &AProtocolHomeCompanySettingRcv,
        "AProtocolHomeCompanySettingRcvCbReg", &AProtocolHomeCompanySettingRcvCbReg, Registration::Plain,
        Said{"HomeCompanySetting"}, nullptr, "setting"),
    MakeRow(30412, Decoder::Guide, "AProtocolParkPayInfoRcv", &AProtocolParkPayInfoRcv,
        "AProtocolParkPayInfoRcvCbReg", &AProtocolParkPayInfoRcvCbReg, Registration::Plain,
        Said{"ParkPayInfo"}, nullptr, "info"),
    MakeRow(30413, Decoder::Guide, "AProtocolPoiLabelRcv", &AProtocolPoiLabelRcv,
        "AProtocolPoiLabelRcvCbReg", &AProtocolPoiLabelRcvCbReg, Registration::Plain,
        Said{"PoiLabel"}, nullptr, "label"),
    MakeRow(30414, Decoder::Guide, "AProtocolRoutePreferSeRcv", &AProtocolRoutePreferSeRcv,
        "AProtocolRoutePreferSetRcvCbReg", &AProtocolRoutePreferSetRcvCbReg, Registration::Plain,
        Said{"RoutePreferSe"}, nullptr, "ret err"),
    MakeRow(30500, Decoder::Dispatcher, "AProtocolSearchResultRcv", &AProtocolSearchResultRcv,
        "AProtocolSearchResultRcvCbReg", &AProtocolSearchResultRcvCbReg, Registration::Plain,
        Said{"KeyWordSearch", nullptr, Carried::AsArgument}, nullptr, "ret list"),
    MakeRow(30501, Decoder::Dispatcher, "AProtocolSearchResultRcv", &AProtocolSearchResultRcv,
        "AProtocolSearchResultRcvCbReg", &AProtocolSearchResultRcvCbReg, Registration::Plain,
        Said{"ARoundSearch", nullptr, Carried::AsArgument}, nullptr, "ret list"),
    MakeRow(30502, Decoder::Dispatcher, "AProtocolRouteSearchResultRcv", &AProtocolRouteSearchResultRcv,
        "AProtocolRouteSearchResultRcvCbReg", &AProtocolRouteSearchResultRcvCbReg, Registration::Plain,
        Said{"RouteSearch"}, nullptr, "ret searchType list"),
    MakeRow(30600, Decoder::Location, "AProtocolNemaRcv", &AProtocolNemaRcv,
        "AProtocolNemaRcvReg", &AProtocolNemaRcvReg, Registration::Plain,
        Said{"Nema"}, nullptr, "ret nmea"),
    MakeRow(30603, Decoder::Location, "AProtocolSatlliteInfoRcv", &AProtocolSatlliteInfoRcv,
        "AProtocolSatlliteInfoRcvReg", &AProtocolSatlliteInfoRcvReg, Registration::Plain,
        Said{"SatlliteInfo"}, nullptr, "ret info"),
    MakeRow(30604, Decoder::Location, "AProtocolDrInfoRcv", &AProtocolDrInfoRcv,
        "AProtocolDrInfoRcvReg", &AProtocolDrInfoRcvReg, Registration::Plain,
        Said{"DrInfo"}, nullptr, "ret info"),
    MakeRow(30605, Decoder::Location, "AProtocolGpsValidTimeRcv", &AProtocolGpsValidTimeRcv,
        "AProtocolGPsValidTimeRcvReg", &AProtocolGPsValidTimeRcvReg, Registration::Plain,
        Said{"GpsValidTime"}, nullptr, "time"),
    MakeRow(30606, Decoder::Location, "AProtocolSpeedRcv", &AProtocolSpeedRcv,
        "AProtocolSpeedRcvReg", &AProtocolSpeedRcvReg, Registration::Plain,
        Said{"Speed"}, nullptr, "speed"),
    MakeRow(30700, Decoder::Dispatcher, "AProtocolNaviForeGroundStatusRcv", &AProtocolNaviForeGroundStatusRcv,
        "AProtocolNaviForeGroundStatusRcvCbReg", &AProtocolNaviForeGroundStatusRcvCbReg, Registration::RefusesNull,
        Said{"NaviForeBackSwith"}, nullptr, "status ret"),
    MakeRow(30701, Decoder::Dispatcher, "AProtocolNaviForeGroundResponse", &AProtocolNaviForeGroundResponse,
        "AProtocolNaviForeGroundResponseCbReg", &AProtocolNaviForeGroundResponseCbReg, Registration::RefusesNull,
        Said{"NaviFront", "NaviBack", Carried::AsArgument}, "ForeGroundReq", "request"),
    MakeRow(30702, Decoder::Dispatcher, "AProtocolNetworkSetResponse", &AProtocolNetworkSetResponse,
        "AProtocolNetworkSetResponseCbReg", &AProtocolNetworkSetResponseCbReg, Registration::Plain,
        Said{"Open NetWork Setting"}, "WifiOpenReq", "open"),
    MakeRow(30703, Decoder::Dispatcher, "AProtocolResolutionChangeRcv", &AProtocolResolutionChangeRcv,
        "AProtocolResolutionChangeReqCbReg", &AProtocolResolutionChangeReqCbReg, Registration::Plain,
        Said{"ResolutionChange"}, nullptr, "ret resolution"),
    MakeRow(30704, Decoder::Dispatcher, "AProtocolNaviQueryAccountRcv", &AProtocolNaviQueryAccountRcv,
        "AProtocolNaviQueryAccountCbReg", &AProtocolNaviQueryAccountCbReg, Registration::Plain,
        Said{"NaviQueryAccount"}, nullptr, ""),
    MakeRow(30705, Decoder::Dispatcher, "AProtocolUnregRcv", &AProtocolUnregRcv,
        "AProtocolUnregRcvCbReg", &AProtocolUnregRcvCbReg, Registration::Plain,
        Said{"Unreg"}, nullptr, "ret"),
    MakeRow(30706, Decoder::Dispatcher, "AProtocolAccountInfoRcv", &AProtocolAccountInfoRcv,
        "AProtocolRcvAccountInfoCbReg", &AProtocolRcvAccountInfoCbReg, Registration::Plain,
        Said{"AccountInfo"}, nullptr, "info"),
    MakeRow(30707, Decoder::Dispatcher, "AProtocolLogoutRcv", &AProtocolLogoutRcv,
        "AProtocolLogoutRcvCbReg", &AProtocolLogoutRcvCbReg, Registration::Plain,
        Said{"Logout"}, nullptr, "status account"),
    MakeRow(30708, Decoder::Dispatcher, "AProtocolUnBindRcv", &AProtocolUnBindRcv,
        "AProtocolUnBindRcvCbReg", &AProtocolUnBindRcvCbReg, Registration::Plain,
        Said{"UnBind"}, nullptr, "carAccount autoAccount"),
    MakeRow(30709, Decoder::Dispatcher, "AProtocolRegisterRcv", &AProtocolRegisterRcv,
        "AProtocolRegisterRcvCbReg", &AProtocolRegisterRcvCbReg, Registration::Plain,
        Said{"Register"}, nullptr, ""),
    MakeRow(30900, Decoder::Dispatcher, "AProtocolHeartBeatRcv", &AProtocolHeartBeatRcv,
        "AProtocolHeartBeatRcvCbReg", &AProtocolHeartBeatRcvCbReg, Registration::Plain,
        Said{"HearBeat"}, "HeartBeat", "heartBeat"),
    MakeRow(30904, Decoder::Dispatcher, "AProtocolNaviOperateNotifyRcv", &AProtocolNaviOperateNotifyRcv,
        "AProtocolNaviOperateNotifyRcvCbReg", &AProtocolNaviOperateNotifyRcvCbReg, Registration::Plain,
        Said{}, nullptr, "type ret"),
    MakeRow(31002, Decoder::Dispatcher, "AProtocolAutoVersionRcv", &AProtocolAutoVersionRcv,
        "AProtocolAutoVersionRcvReg", &AProtocolAutoVersionRcvReg, Registration::Plain,
        Said{"AutoVersion"}, nullptr, "version")
);
// clang-format on

inline constexpr std::size_t kRowCount = std::tuple_size_v<decltype(kRows)>;

// Row I as written above.
template <std::size_t I>
inline constexpr const auto &kRow = std::get<I>(kRows);

// The rows without their functions, in catalogue order.
inline constexpr std::array<Inbound, kRowCount> kInbound = std::apply(
    [](const auto &...r) { return std::array<Inbound, kRowCount>{static_cast<const Inbound &>(r)...}; }, kRows);

// Calls f(std::integral_constant<std::size_t, I>) for every row, in order, so
// that f can use kRow<I>'s functions as constants.
template <class F, std::size_t... I>
constexpr void ForEachRow(F &&f, std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
}
// The form for callers: it supplies the index list that the overload above expands. The comma fold
// there runs strictly from left to right, which is what gives the catalogue order.
template <class F>
constexpr void ForEachRow(F &&f) {
    // f is passed on as an lvalue, since it is called once per row and must not be moved from
    // after the first. Any state it gathers is therefore still in the caller's object afterwards.
    ForEachRow(f, std::make_index_sequence<kRowCount>{});
}

// The inbound row of `id`; a compile-time error when there is none.
constexpr const Inbound &In(int id) {
    // A linear search, which costs nothing at run time when used through kIn. Testing id against 0
    // makes In(0) fail instead of returning whichever host-only row comes first; In(30202) returns
    // the MuteState row.
    for (const Inbound &m : kInbound)
        if (m.id == id && id != 0) return m;
    // Reaching a throw is not allowed in a constant expression, and that turns an unknown
    // identifier into a build error. In a call evaluated at run time the same line would throw a
    // const char *, so prefer kIn where the identifier is known.
    throw "no such inbound identifier";
}
// The constexpr variable forces the search into compilation. It is a reference into kInbound,
// which has static storage, so it stays valid for the whole program and copies nothing.
template <int Id>
inline constexpr const Inbound &kIn = In(Id);

namespace check {

// Left undefined on purpose of matching: only the specialisation below has members, so a
// registration that is not a pointer to a function with one parameter fails to compile.
template <class R>
struct RegistrationOf;
// Takes a registration function's type apart into what it returns and the one callback it accepts.
template <class Result, class Cb>
struct RegistrationOf<Result (*)(Cb)> {
    // Only int counts. A registration returning bool, say, would be neither kind, and its row
    // would fail whichever Registration it names.
    static constexpr bool kRefusesNull = std::is_same_v<Result, int>;
    // This and kRefusesNull can never both be true, so at most one value of Registration fits a
    // given function.
    static constexpr bool kPlain = std::is_void_v<Result>;
};
// Also without a general definition: a callback type that is not a plain function pointer, such as
// a std::function, has no arity here and stops the build.
template <class Cb>
struct Arity;
// Matches a function pointer with any number of parameters, including none.
template <class Result, class... A>
struct Arity<Result (*)(A...)> {
    // The size of the parameter pack: 0 for a callback that takes nothing, 2 for one that takes a
    // result and a record.
    static constexpr std::size_t value = sizeof...(A);
};
// Together with Arity this leads from a registration function to the number of values its callback
// receives; the handler's own parameters are not consulted.
template <class R>
struct CallbackOf;
// The same pattern as RegistrationOf, but it keeps the parameter instead of the return type.
template <class Result, class Cb>
struct CallbackOf<Result (*)(Cb)> {
    using type = Cb;
};

// Counts words by their beginnings. In "ret info" the r and the i each follow a blank or the
// start, so the result is 2; the other letters find in already true. The empty string gives 0, and
// doubled, leading or trailing blanks add nothing. Only the space separates words, and s must not
// be null.
constexpr std::size_t Names(const char *s) {
    std::size_t n = 0;
    for (bool in = false; *s; ++s) {
        const bool name = *s != ' ';
        // The condition is true just at the first letter of a word and adds 1 there, 0 elsewhere.
        // It has to come before in is updated, or no beginning would ever be seen.
        n += name && !in;
        in = name;
    }
    return n;
}

// Integer division drops the last two digits, so the range is a full hundred: 30300 to 30399 give
// 303, and 30400 already belongs to the next.
constexpr bool Within(int id, int hundred) { return id / 100 == hundred; }

// Checks one row against the types of its own functions. It returns true or throws, never false;
// inside the static_assert below a throw is not a constant expression, so the build stops at the
// condition that failed.
template <class H, class R>
constexpr bool Agrees(const Row<H, R> &r) {
    using Reg = RegistrationOf<R>;
    // The kind selects which property the registration must have: Plain needs a void return,
    // RefusesNull an int return.
    if (r.kind == Registration::Plain ? !Reg::kPlain : !Reg::kRefusesNull) throw "a row's kind is not its registration's";
    // For 30307 the values "ret favType list" count 3, so the callback accepted by
    // AProtocolFavoriteRcvCbReg must have three parameters. Adding a parameter to a callback
    // therefore requires a new name in its row.
    if (Names(r.values) != Arity<typename CallbackOf<R>::type>::value)
        throw "a row names more or fewer values than its callback receives";
    // The chain names one condition for each decoder, with Dispatcher as the final case taking
    // what the others leave. 30500 lies in 305, so Dispatcher is right for it; 30603 lies in 306
    // and would be refused with anything but Location. A further decoder needs its own branch here
    // and an exclusion in the last one.
    const bool routed = r.decoder == Decoder::Map ? Within(r.id, 303)
                        : r.decoder == Decoder::Guide ? Within(r.id, 304)
                        : r.decoder == Decoder::Location ? Within(r.id, 306)
                        : r.decoder == Decoder::HostOnly ? r.id == 0
                        : r.id != 0 && !Within(r.id, 303) && !Within(r.id, 304) && !Within(r.id, 306);
    // An identifier of 0 passes only with HostOnly, and HostOnly passes only with 0, so a
    // forgotten identifier is caught here too.
    if (!routed) throw "a row's decoder does not take its identifier's range";
    // Null words mean that a handler logs nothing, so a second set beside them would contradict
    // the row itself.
    if (r.said.other != nullptr && r.said.words == nullptr) throw "second words without first ones";
    return true;
}

// Looks across rows, which Agrees cannot do because it sees one at a time.
constexpr bool Unique() {
    // The inner loop stops before i, so each pair is compared once and no row with itself. Rows
    // with identifier 0 are left out, because the host-only handlers share it. Two rows may name
    // the same handler, as 30500 and 30501 do, since only the identifiers are compared.
    for (std::size_t i = 0; i < kRowCount; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (kInbound[i].id != 0 && kInbound[i].id == kInbound[j].id) throw "an identifier has two rows";
    return true;
}

// This walks kRows and not kInbound, because Agrees needs the function types that the plain array
// no longer has. Every row in the tuple is covered, so a new one is checked without being listed
// here.
static_assert(std::apply([](const auto &...r) { return (Agrees(r) && ...); }, kRows));
// Identifiers are part of the plain rows, so the array is enough for this check.
static_assert(Unique());

}  // namespace check

// The outbound row of `id`; a compile-time error when there is none.
constexpr const Outbound &Out(int id) {
    // The first match is returned, and Unique covers only the inbound rows: a repeated identifier
    // in kOutbound would compile and hide the later row. No test for 0 is needed here, since no
    // outbound row has it.
    for (const Outbound &m : kOutbound)
        if (m.id == id) return m;
    // Works as in In(): through kOut an unknown identifier fails the build, while a direct call at
    // run time would throw a const char *.
    throw "no such outbound identifier";
}

// Forces the look-up to happen at compile time: BuildTemplate(kOut<40402>, ...).
template <int Id>
inline constexpr const Outbound &kOut = Out(Id);

}  // namespace aprot::catalogue

#endif
