// The catalogue of every message: identifier, direction, the function that
// builds or receives it, and for outbound messages the names of the
// builder's arguments, the form, the template and block size; for inbound
// messages also the decoder, the registration, the log words, the required
// member and the names of the callback's values. Builders format from these
// rows, the dispatcher routes by them; the tool, the fuzzers, the benchmarks
// and the tests read the same rows, and find each function through them.
#ifndef APROTOCOL_CATALOGUE_H
#define APROTOCOL_CATALOGUE_H

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "AProtocol.h"

namespace aprot::catalogue {

// A function of the library as a row holds it: the function and its name.
template <class F>
struct Fn {
    F fn;
    const char *name;
};

// APROTOCOL_FN(AProtocolGoHomeReq) is {&AProtocolGoHomeReq, "AProtocolGoHomeReq"}:
// the name is spelt from the very token the function is taken from, so a row
// writes each function once and its name cannot differ from it. A macro,
// because only the preprocessor spells a token; reading a name out of a
// template's __PRETTY_FUNCTION__ would depend on each compiler's wording.
#define APROTOCOL_FN(f) ::aprot::catalogue::Fn<decltype(&f)>{&f, #f}

// Calls f(std::integral_constant<std::size_t, I>{}) for I = 0 .. N-1, in
// order, so that f can use row I's functions as constants.
template <class F, std::size_t... I>
constexpr void ForEachIndex(F &&f, std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
}

// ---- outbound ---------------------------------------------------------------
//
// One row per outbound identifier: the identifier, the builder and the names
// of its arguments (for the tool), the form, the block size and the
// template(s). The template builders format from their row; the tool calls
// every builder through its row, and the checks below make a row that
// disagrees with its builder fail the build.

enum class Form : unsigned char { Template, Json, Bare };

// A row as the library and the tool read it, the same for every message.
struct Outbound {
    int id;
    const char *builder;
    // The builder's arguments, named, blank-separated; a name ending in '?'
    // is a text or record pointer that may be left out, passing NULL.
    const char *args;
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

// A row with its functions: the builder, whose type differs from message to
// message, and for a builder of several rows the identifier its last
// argument, the selector, picks (the builder calls it too, so the rule is
// written once and the tool tells which row a call builds; NULL for the
// others). Only here, not in Outbound: the library binds Outbound rows to
// references, and a function's address there would keep a copy of it in
// the library.
template <class B>
struct OutRow : Outbound {
    B build;
    int (*picks)(int selector);
};

template <class B>
constexpr OutRow<B> MakeOut(int id, Fn<B> builder, const char *args, Form form, unsigned block, const char *templ,
                            const char *templ2 = nullptr, int (*picks)(int) = nullptr) {
    return OutRow<B>{{id, builder.name, args, form, block, templ, templ2}, builder.fn, picks};
}

// The queries without values differ only in their identifier, so one format serves them all: 40200
// becomes {"Id":40200}.
inline constexpr const char *kBare = R"({"Id":%d})";

// The imported place goes out as 40408 for the selector 0, as 40412 for any
// other.
constexpr int PoiImportPick(int selector) { return selector != 0 ? 40412 : 40408; }

// clang-format off
inline constexpr auto kOutRows = std::make_tuple(
    MakeOut(40000, APROTOCOL_FN(AProtocolUUIDNotify), "uuid",
            Form::Template, 128, R"({"Id":%d,"UUID":"%s"})"),
    MakeOut(40001, APROTOCOL_FN(AProtocolIllumiStatusNotify), "illumiStatus",
            Form::Template, 128, R"({"Id":%d,"IllumiStatus":%d})"),
    MakeOut(40002, APROTOCOL_FN(AProtocolOilStatusNotify), "alert percent dtg crusingDis",
            Form::Template, 256, R"({"Id":%d,"Percent":%f,"Alert":%d,"DTG":%f,"CrusingDis":%f})"),
    MakeOut(40003, APROTOCOL_FN(AProtocolCarStatNotify), "status",
            Form::Template, 64, R"({"Id":%d,"FunctionId":%d,"Status":%d})"),
    MakeOut(40004, APROTOCOL_FN(AProtocolUDiskInfoNotify), "info",
            Form::Template, 512, R"({"Id":%d,"Ready":%d,"DiskType":%d,"MountPath":"%s","TotalSize":%d,"FreeSize":%d})"),
    MakeOut(40005, APROTOCOL_FN(AProtocolExScreenShowModeNotify), "screenMode",
            Form::Template, 64, R"({"Id":%d,"ScreenMode":%d})"),
    MakeOut(40006, APROTOCOL_FN(AProtocolExScreenScaleSetNotify), "type scale",
            Form::Template, 64, R"({"Id":%d,"Type":%d,"Scale":%d})"),
    MakeOut(40007, APROTOCOL_FN(AProtocolExScreenViewModeSetNotify), "type viewMode",
            Form::Template, 64, R"({"Id":%d,"Type":%d,"ViewMode":%d})"),
    MakeOut(40008, APROTOCOL_FN(AProtocolExScreenCarPosSetNotify), "type carPos",
            Form::Template, 64, R"({"Id":%d,"Type":%d,"CarPos":%d})"),
    // The car number goes out quoted and escaped like every other text, so
    // that no car number can add members to the message.
    MakeOut(40009, APROTOCOL_FN(AProtocolCarNumberNotify), "carNumber",
            Form::Template, 64, R"({"Id":%d,"CarNumber":"%s"})"),
    MakeOut(40100, APROTOCOL_FN(AProtocolSysTimeNotify), "sysTime",
            Form::Template, 64, R"({"Id":%d,"SysTime":%d})"),
    MakeOut(40101, APROTOCOL_FN(AProtocolFactoryResetReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40104, APROTOCOL_FN(AProtocolGpsTimeReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40105, APROTOCOL_FN(AProtocolLanguageChange), "lang",
            Form::Template, 512, R"({"Id":%d,"Lang":%d})"),
    MakeOut(40106, APROTOCOL_FN(AProtocolSpeedNotify), "speed timeStamp",
            Form::Template, 256, R"({"Id":%d,"Speed":%f,"TimeStamp":%d})"),
    MakeOut(40107, APROTOCOL_FN(AProtocolGroyAngleNotify), "angle",
            Form::Template, 256, R"({"Id":%d,"Valid":%d,"YawAngle":%f,"PitchAngle":%f,"RollAngle":%f})"),
    MakeOut(40200, APROTOCOL_FN(AProtocolMuteStateReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40201, APROTOCOL_FN(AProtocolVolumValueNotify), "curLevel totalLevel",
            Form::Template, 64, R"({"Id":%d,"CurLevel":%d,"TotalLevel":%d})"),
    MakeOut(40300, APROTOCOL_FN(AProtocolGetCppReq), "show",
            Form::Template, 64, R"({"Id":%d,"Show":%d})"),
    MakeOut(40301, APROTOCOL_FN(AProtocolZoomMapReq), "zoomIn",
            Form::Template, 128, R"({"Id":%d,"ZoomIn":%d})"),
    MakeOut(40302, APROTOCOL_FN(AProtocolMapViewChangeReq), "mapView",
            Form::Template, 64, R"({"Id":%d,"MapView":%d})"),
    MakeOut(40303, APROTOCOL_FN(AProtocolOverViewSwitchReq), "overView",
            Form::Template, 64, R"({"Id":%d,"OverView":%d})"),
    // The peer expects the blank before "ForceRepalace".
    MakeOut(40304, APROTOCOL_FN(AProtocolAddFavorite), "favType forceReplace",
            Form::Template, 128, R"({"Id":%d,"FavoriteType":%d, "ForceRepalace":%d})"),
    MakeOut(40305, APROTOCOL_FN(AProtocolCancleAddFarvorite), "favType",
            Form::Template, 128, R"({"Id":%d,"FavoriteType":%d})"),
    MakeOut(40306, APROTOCOL_FN(AProtocolOnOffReq), "functionId status",
            Form::Template, 128, R"({"Id":%d,"FunctionId":%d,"Status":%d})"),
    MakeOut(40307, APROTOCOL_FN(AProtocolGotoMapReq), "functionId",
            Form::Template, 64, R"({"Id":%d,"FunctionId":%d})"),
    MakeOut(40308, APROTOCOL_FN(AProtocolFavoriteReq), "favType",
            Form::Template, 64, R"({"Id":%d,"FunctionId":%d})"),
    MakeOut(40309, APROTOCOL_FN(AProtocolCurCityNameReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40400, APROTOCOL_FN(AProtocolDestSetReq), "info",
            Form::Json, 0, nullptr),
    MakeOut(40401, APROTOCOL_FN(AProtocolCancelGuideReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40402, APROTOCOL_FN(AProtocolGoHomeReq), "isGuide",
            Form::Template, 128, R"({"Id":%d,"IsGuide":%d})"),
    MakeOut(40403, APROTOCOL_FN(AProtocolGoOfficeReq), "isGuide",
            Form::Template, 128, R"({"Id":%d,"IsGuide":%d})"),
    MakeOut(40404, APROTOCOL_FN(AProtocolGuideRemainReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40405, APROTOCOL_FN(AProtocolHomeCompanySettingReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40408, APROTOCOL_FN(AProtocolPoiImportReq), "info selector",
            Form::Json, 0, nullptr, nullptr, PoiImportPick),
    MakeOut(40410, APROTOCOL_FN(AProtocolRepalceMidWayPoints), "replace",
            Form::Template, 128, R"({"Id":%d,"ReplaceMidPoint":%d})"),
    MakeOut(40411, APROTOCOL_FN(AProtocolCancelPayByNoPasswdReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40412, APROTOCOL_FN(AProtocolPoiImportReq), "info selector",
            Form::Json, 0, nullptr, nullptr, PoiImportPick),
    MakeOut(40413, APROTOCOL_FN(AProtocolRoutePreferSet), "prefer",
            Form::Template, 64, R"({"Id":%d,"Prefer":%d})"),
    MakeOut(40500, APROTOCOL_FN(AProtocolKeyWordSearchReq), "info",
            Form::Json, 0, nullptr),
    MakeOut(40501, APROTOCOL_FN(AProtocolAroundSearchReq), "info",
            Form::Json, 0, nullptr),
    MakeOut(40502, APROTOCOL_FN(AProtocolRouteSearchReq), "info",
            Form::Json, 0, nullptr),
    MakeOut(40600, APROTOCOL_FN(AProtocolNmeaReq), "open",
            Form::Template, 64, R"({"Id":%d,"Open":%d})"),
    MakeOut(40602, APROTOCOL_FN(AProtocolSatlliteInfoReq), "open",
            Form::Template, 64, R"({"Id":%d,"Open":%d})"),
    MakeOut(40603, APROTOCOL_FN(AProtocolDrInfoReq), "open",
            Form::Template, 64, R"({"Id":%d,"Open":%d})"),
    MakeOut(40604, APROTOCOL_FN(AProtocolGpsValidTimeReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40605, APROTOCOL_FN(AProtocolSpeedReq), "",
            Form::Bare, 64, kBare),
    MakeOut(40700, APROTOCOL_FN(AProtocolNaviForeBackSwithReq), "foreBack",
            Form::Template, 64, R"({"Id":%d,"NaviForeBack":%d})"),
    MakeOut(40701, APROTOCOL_FN(AProtocolHardKeyPub), "keyId state",
            Form::Template, 128, R"({"Id":%d,"KeyId":%d,"State":%d})"),
    MakeOut(40702, APROTOCOL_FN(AProtocolResolutionChangeReq), "resolution",
            Form::Template, 64, R"({"Id":%d,"Left":%d,"Top":%d,"Width":%d,"Height":%d})"),
    MakeOut(40703, APROTOCOL_FN(AProtocolRetroNotify), "retro",
            Form::Template, 64, R"({"Id":%d,"Retro":%d})"),
    MakeOut(40704, APROTOCOL_FN(AProtocolBindAccountReq), "req",
            Form::Json, 0, nullptr),
    MakeOut(40705, APROTOCOL_FN(AProtocolUnregVelaAccountReq), "req",
            Form::Json, 0, nullptr),
    MakeOut(40706, APROTOCOL_FN(AProtocolCarAccoutNotify), "info",
            Form::Json, 0, nullptr),
    // With a name, and without one (a NULL name pointer).
    MakeOut(40800, APROTOCOL_FN(AProtocolWifiStatusNotify), "connectStatus strength name?",
            Form::Template, 128, R"({"Id":%d,"WifiConnectStatus":%d,"WifiStrength":%d,"Name":"%s"})",
            R"({"Id":%d,"WifiConnectStatus":%d,"WifiStrength":%d})"),
    MakeOut(40802, APROTOCOL_FN(AProtocolCellularNetStatusNotify), "connectStatus netType strength",
            Form::Template, 128, R"({"Id":%d,"CellularNetConnectStatus":%d,"CellularNetType":%d,"CellularNetStrength":%d})"),
    MakeOut(40900, APROTOCOL_FN(AProtocolNaviOperateNotify), "type",
            Form::Template, 128, R"({"Id":%d,"Type":%d})"),
    MakeOut(40902, APROTOCOL_FN(AProtocolNaviRunStatusReq), "",
            Form::Bare, 64, kBare)
);
// clang-format on

// The bare query of any identifier, which the bare rows' builders call with
// theirs: a builder of no row of its own (identifier 0).
inline constexpr auto kAnyQuery = MakeOut(0, APROTOCOL_FN(AProtocolSingleQuery), "id", Form::Bare, 64, kBare);

inline constexpr std::size_t kOutRowCount = std::tuple_size_v<decltype(kOutRows)>;

// Outbound row I as written above.
template <std::size_t I>
inline constexpr const auto &kOutRow = std::get<I>(kOutRows);

// The rows without their builders, in catalogue order.
inline constexpr std::array<Outbound, kOutRowCount> kOutbound = std::apply(
    [](const auto &...r) { return std::array<Outbound, kOutRowCount>{static_cast<const Outbound &>(r)...}; },
    kOutRows);

template <class F>
constexpr void ForEachOutRow(F &&f) {
    ForEachIndex(f, std::make_index_sequence<kOutRowCount>{});
}

// ---- inbound ----------------------------------------------------------------
//
// One row per inbound message: its identifier (0 for the two handlers only
// the host calls), who decodes it, its receive handler and its registration
// function (each named once, APROTOCOL_FN), the registration's kind,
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

template <class H, class R>
constexpr Row<H, R> MakeRow(int id, Decoder decoder, Fn<H> handler, Fn<R> registration, Registration kind, Said said,
                            const char *required, const char *values) {
    return Row<H, R>{{id, decoder, handler.name, registration.name, kind, said, required, values},
                     handler.fn,
                     registration.fn};
}

// clang-format off
inline constexpr auto kRows = std::make_tuple(
    MakeRow(30000, Decoder::Dispatcher, APROTOCOL_FN(AProtocolUUIDReqResponse),
        APROTOCOL_FN(AProtocolUUIDReqCbReg), Registration::Plain,
        Said{}, nullptr, ""),
    MakeRow(0, Decoder::HostOnly, APROTOCOL_FN(AProtocolUDiskInfoReqResponse),
        APROTOCOL_FN(AProtocolUDiskInfoReqCbReg), Registration::Plain,
        Said{}, nullptr, ""),
    MakeRow(30100, Decoder::Dispatcher, APROTOCOL_FN(AProtocolGPSTimeRcv),
        APROTOCOL_FN(AProtocolGPSTimeRcvCbReg), Registration::Plain,
        Said{"GpsTime"}, nullptr, "valid time"),
    MakeRow(30101, Decoder::Dispatcher, APROTOCOL_FN(AProtocolSysTimeRcvResponse),
        APROTOCOL_FN(AProtocolSysTimeReqResponseCbReg), Registration::Plain,
        Said{"NaviReqSysTime"}, nullptr, ""),
    MakeRow(30201, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNaviTextRcvResponse),
        APROTOCOL_FN(AProtocolNaviTextRcvCbReg), Registration::Plain,
        Said{"NaviText"}, "SoundText", "text"),
    MakeRow(30202, Decoder::Dispatcher, APROTOCOL_FN(AProtocolMuteStateRcv),
        APROTOCOL_FN(AProtocolMuteStateRcvCbReg), Registration::Plain,
        Said{"MuteState"}, nullptr, "muteState"),
    MakeRow(30203, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNaviQuerySysVolum),
        APROTOCOL_FN(AProtocolNaviQuerySysVolumCbReg), Registration::Plain,
        Said{"NaviQuerySysVolum"}, nullptr, ""),
    MakeRow(30204, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNaviVolumRcv),
        APROTOCOL_FN(AProtocolNaviVolumRcvCbReg), Registration::Plain,
        Said{"NaviVolum"}, nullptr, "curLevel totalLevel"),
    MakeRow(30300, Decoder::Map, APROTOCOL_FN(AProtocolCppInfoRcv),
        APROTOCOL_FN(AProtocolCppInfoRcvCbReg), Registration::Plain,
        Said{"CppInfo"}, nullptr, "ret info"),
    MakeRow(30301, Decoder::Map, APROTOCOL_FN(AProtocolZoomMapResponse),
        APROTOCOL_FN(AProtocolZoomMapRcvCbReg), Registration::RefusesNull,
        Said{"ZoomIn", "ZoomOut", Carried::AsArgument}, nullptr, "zoom ret scale"),
    MakeRow(30303, Decoder::Map, APROTOCOL_FN(AProtocolOverViewSwitchRcv),
        APROTOCOL_FN(AProtocolOverViewSwitchRcvCbReg), Registration::Plain,
        Said{"OverView"}, nullptr, "ret"),
    MakeRow(30305, Decoder::Map, APROTOCOL_FN(AProtocolGoToMapRcv),
        APROTOCOL_FN(AProtocolGoToMapRcvCbReg), Registration::RefusesNull,
        Said{"GoToMap"}, nullptr, "functionId result"),
    MakeRow(30306, Decoder::Map, APROTOCOL_FN(AProtocolFuncOnOffResponse),
        APROTOCOL_FN(AProtocolOnOffRcvCbReg), Registration::RefusesNull,
        Said{"FuncOnOff"}, nullptr, "functionId ret"),
    MakeRow(30307, Decoder::Map, APROTOCOL_FN(AProtocolFavoriteRcv),
        APROTOCOL_FN(AProtocolFavoriteRcvCbReg), Registration::Plain,
        Said{"Favorite"}, nullptr, "ret favType list"),
    MakeRow(0, Decoder::HostOnly, APROTOCOL_FN(AProtocolAddFavoriteRcv),
        APROTOCOL_FN(AProtocolAddFavoriteCbReg), Registration::Plain,
        Said{"AddFavorite"}, nullptr, "result"),
    MakeRow(30308, Decoder::Map, APROTOCOL_FN(AProtocolMapScaleStatusRcv),
        APROTOCOL_FN(AProtocolMapScaleStatusRcvCbReg), Registration::Plain,
        Said{"MapScaleStatus"}, nullptr, "scale"),
    MakeRow(30309, Decoder::Map, APROTOCOL_FN(AProtocolCurCityNameRcv),
        APROTOCOL_FN(AProtocolCurCityNameRcvCbReg), Registration::Plain,
        Said{"CurCityName"}, nullptr, "name"),
    MakeRow(30400, Decoder::Guide, APROTOCOL_FN(AProtocolDestSetResultResponse),
        APROTOCOL_FN(AProtocolDestSetRcvCbReg), Registration::Plain,
        Said{"SetDest"}, "Ret", "code"),
    MakeRow(30402, Decoder::Guide, APROTOCOL_FN(AProtocolGoHomeRcv),
        APROTOCOL_FN(AProtocolGoHomeRcvCbReg), Registration::Plain,
        Said{"GoHome"}, "Ret", "ret"),
    MakeRow(30403, Decoder::Guide, APROTOCOL_FN(AProtocolGoOfficeRcv),
        APROTOCOL_FN(AProtocolGoOfficeRcvCbReg), Registration::Plain,
        Said{"GoOffice"}, "Ret", "ret"),
    MakeRow(30404, Decoder::Guide, APROTOCOL_FN(AProtocolGuidRemainResult),
        APROTOCOL_FN(AProtocolGuidRemainRcvCbReg), Registration::Plain,
        Said{"GuidRemain"}, "Ret", "flag info"),
    MakeRow(30406, Decoder::Guide, APROTOCOL_FN(AProtocolPoiInfoRcv),
        APROTOCOL_FN(AProtocolPoiInfoRcvCbReg), Registration::Plain,
        Said{"PoiInfo"}, nullptr, "info"),
    MakeRow(30408, Decoder::Guide, APROTOCOL_FN(AProtocolNaviStatRcv),
        APROTOCOL_FN(AProtocolNaviStatRcvCbReg), Registration::Plain,
        Said{"NaviStatus"}, nullptr, "status second"),
    MakeRow(30409, Decoder::Guide, APROTOCOL_FN(AProtocolTBTNotify),
        APROTOCOL_FN(AProtocolTBTRcvCbReg), Registration::Plain,
        Said{"TBT"}, nullptr, "info"),
    MakeRow(30410, Decoder::Guide, APROTOCOL_FN(AProtocolLastMileInfoRcv),
        APROTOCOL_FN(AProtocolLastMileInfoRcvCbReg), Registration::Plain,
        Said{"LastMileInfo"}, nullptr, "info"),
    MakeRow(30411, Decoder::Guide, APROTOCOL_FN(AProtocolHomeCompanySettingRcv),
        APROTOCOL_FN(AProtocolHomeCompanySettingRcvCbReg), Registration::Plain,
        Said{"HomeCompanySetting"}, nullptr, "setting"),
    MakeRow(30412, Decoder::Guide, APROTOCOL_FN(AProtocolParkPayInfoRcv),
        APROTOCOL_FN(AProtocolParkPayInfoRcvCbReg), Registration::Plain,
        Said{"ParkPayInfo"}, nullptr, "info"),
    MakeRow(30413, Decoder::Guide, APROTOCOL_FN(AProtocolPoiLabelRcv),
        APROTOCOL_FN(AProtocolPoiLabelRcvCbReg), Registration::Plain,
        Said{"PoiLabel"}, nullptr, "label"),
    MakeRow(30414, Decoder::Guide, APROTOCOL_FN(AProtocolRoutePreferSeRcv),
        APROTOCOL_FN(AProtocolRoutePreferSetRcvCbReg), Registration::Plain,
        Said{"RoutePreferSe"}, nullptr, "ret err"),
    MakeRow(30500, Decoder::Dispatcher, APROTOCOL_FN(AProtocolSearchResultRcv),
        APROTOCOL_FN(AProtocolSearchResultRcvCbReg), Registration::Plain,
        Said{"KeyWordSearch", nullptr, Carried::AsArgument}, nullptr, "ret list"),
    MakeRow(30501, Decoder::Dispatcher, APROTOCOL_FN(AProtocolSearchResultRcv),
        APROTOCOL_FN(AProtocolSearchResultRcvCbReg), Registration::Plain,
        Said{"ARoundSearch", nullptr, Carried::AsArgument}, nullptr, "ret list"),
    MakeRow(30502, Decoder::Dispatcher, APROTOCOL_FN(AProtocolRouteSearchResultRcv),
        APROTOCOL_FN(AProtocolRouteSearchResultRcvCbReg), Registration::Plain,
        Said{"RouteSearch"}, nullptr, "ret searchType list"),
    MakeRow(30600, Decoder::Location, APROTOCOL_FN(AProtocolNemaRcv),
        APROTOCOL_FN(AProtocolNemaRcvReg), Registration::Plain,
        Said{"Nema"}, nullptr, "ret nmea"),
    MakeRow(30603, Decoder::Location, APROTOCOL_FN(AProtocolSatlliteInfoRcv),
        APROTOCOL_FN(AProtocolSatlliteInfoRcvReg), Registration::Plain,
        Said{"SatlliteInfo"}, nullptr, "ret info"),
    MakeRow(30604, Decoder::Location, APROTOCOL_FN(AProtocolDrInfoRcv),
        APROTOCOL_FN(AProtocolDrInfoRcvReg), Registration::Plain,
        Said{"DrInfo"}, nullptr, "ret info"),
    MakeRow(30605, Decoder::Location, APROTOCOL_FN(AProtocolGpsValidTimeRcv),
        APROTOCOL_FN(AProtocolGPsValidTimeRcvReg), Registration::Plain,
        Said{"GpsValidTime"}, nullptr, "time"),
    MakeRow(30606, Decoder::Location, APROTOCOL_FN(AProtocolSpeedRcv),
        APROTOCOL_FN(AProtocolSpeedRcvReg), Registration::Plain,
        Said{"Speed"}, nullptr, "speed"),
    MakeRow(30700, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNaviForeGroundStatusRcv),
        APROTOCOL_FN(AProtocolNaviForeGroundStatusRcvCbReg), Registration::RefusesNull,
        Said{"NaviForeBackSwith"}, nullptr, "status ret"),
    MakeRow(30701, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNaviForeGroundResponse),
        APROTOCOL_FN(AProtocolNaviForeGroundResponseCbReg), Registration::RefusesNull,
        Said{"NaviFront", "NaviBack", Carried::AsArgument}, "ForeGroundReq", "request"),
    MakeRow(30702, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNetworkSetResponse),
        APROTOCOL_FN(AProtocolNetworkSetResponseCbReg), Registration::Plain,
        Said{"Open NetWork Setting"}, "WifiOpenReq", "open"),
    MakeRow(30703, Decoder::Dispatcher, APROTOCOL_FN(AProtocolResolutionChangeRcv),
        APROTOCOL_FN(AProtocolResolutionChangeReqCbReg), Registration::Plain,
        Said{"ResolutionChange"}, nullptr, "ret resolution"),
    MakeRow(30704, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNaviQueryAccountRcv),
        APROTOCOL_FN(AProtocolNaviQueryAccountCbReg), Registration::Plain,
        Said{"NaviQueryAccount"}, nullptr, ""),
    MakeRow(30705, Decoder::Dispatcher, APROTOCOL_FN(AProtocolUnregRcv),
        APROTOCOL_FN(AProtocolUnregRcvCbReg), Registration::Plain,
        Said{"Unreg"}, nullptr, "ret"),
    MakeRow(30706, Decoder::Dispatcher, APROTOCOL_FN(AProtocolAccountInfoRcv),
        APROTOCOL_FN(AProtocolRcvAccountInfoCbReg), Registration::Plain,
        Said{"AccountInfo"}, nullptr, "info"),
    MakeRow(30707, Decoder::Dispatcher, APROTOCOL_FN(AProtocolLogoutRcv),
        APROTOCOL_FN(AProtocolLogoutRcvCbReg), Registration::Plain,
        Said{"Logout"}, nullptr, "status account"),
    MakeRow(30708, Decoder::Dispatcher, APROTOCOL_FN(AProtocolUnBindRcv),
        APROTOCOL_FN(AProtocolUnBindRcvCbReg), Registration::Plain,
        Said{"UnBind"}, nullptr, "carAccount autoAccount"),
    MakeRow(30709, Decoder::Dispatcher, APROTOCOL_FN(AProtocolRegisterRcv),
        APROTOCOL_FN(AProtocolRegisterRcvCbReg), Registration::Plain,
        Said{"Register"}, nullptr, ""),
    MakeRow(30900, Decoder::Dispatcher, APROTOCOL_FN(AProtocolHeartBeatRcv),
        APROTOCOL_FN(AProtocolHeartBeatRcvCbReg), Registration::Plain,
        Said{"HearBeat"}, "HeartBeat", "heartBeat"),
    MakeRow(30904, Decoder::Dispatcher, APROTOCOL_FN(AProtocolNaviOperateNotifyRcv),
        APROTOCOL_FN(AProtocolNaviOperateNotifyRcvCbReg), Registration::Plain,
        Said{}, nullptr, "type ret"),
    MakeRow(31002, Decoder::Dispatcher, APROTOCOL_FN(AProtocolAutoVersionRcv),
        APROTOCOL_FN(AProtocolAutoVersionRcvReg), Registration::Plain,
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

template <class F>
constexpr void ForEachRow(F &&f) {
    ForEachIndex(f, std::make_index_sequence<kRowCount>{});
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

// ---- outbound

// What a builder takes; only a function returning a text is a builder.
template <class B>
struct BuilderOf;
template <class... A>
struct BuilderOf<char *(*)(A...)> {
    static constexpr std::size_t kArity = sizeof...(A);
    static constexpr bool kPointer[sizeof...(A) + 1] = {std::is_pointer_v<A>..., false};
    static constexpr bool kLastIsInt = [] {
        if constexpr (sizeof...(A) == 0)
            return false;
        else
            return std::is_same_v<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>, int>;
    }();
};

constexpr bool Same(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

template <class B>
constexpr bool AgreesOut(const OutRow<B> &r) {
    using Of = BuilderOf<B>;
    if (Names(r.args) != Of::kArity) throw "a row names more or fewer arguments than its builder takes";
    bool leftOut = false;
    std::size_t k = 0;
    for (const char *s = r.args; *s != '\0';) {
        if (*s == ' ') {
            ++s;
            continue;
        }
        while (s[1] != ' ' && s[1] != '\0') ++s;  // to the last character of name k
        const bool marked = *s++ == '?';
        if (marked && !Of::kPointer[k]) throw "an argument marked '?' (may be left out) is not a pointer";
        if (leftOut && !marked) throw "an argument marked '?' (may be left out) comes before one that is not";
        leftOut = marked;
        ++k;
    }
    if (r.picks != nullptr && !Of::kLastIsInt) throw "a builder that picks its row takes an int selector last";
    return true;
}

// One row per identifier. A builder of several rows has the same argument
// names in each (the tool binds it once) and the same rule for which
// selector picks which, and only such a builder has one.
constexpr bool UniqueOut() {
    using Picks = std::array<int (*)(int), kOutRowCount>;
    constexpr Picks picks = std::apply([](const auto &...r) { return Picks{r.picks...}; }, kOutRows);
    for (std::size_t i = 0; i < kOutRowCount; ++i) {
        const Outbound &r = kOutbound[i];
        std::size_t rows = 0;
        for (std::size_t j = 0; j < kOutRowCount; ++j) {
            const Outbound &o = kOutbound[j];
            if (j != i && o.id == r.id) throw "an identifier has two rows";
            if (!Same(o.builder, r.builder)) continue;
            ++rows;
            if (!Same(o.args, r.args)) throw "two rows of one builder name its arguments differently";
            if (picks[j] != picks[i]) throw "two rows of one builder pick by different rules";
        }
        if ((rows > 1) != (picks[i] != nullptr))
            throw "a builder of several rows needs a rule for the selector, and only it";
    }
    return true;
}

static_assert(std::apply([](const auto &...r) { return (AgreesOut(r) && ...); }, kOutRows));
static_assert(AgreesOut(kAnyQuery));
static_assert(UniqueOut());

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

// The row of `id` with its builder: kOutRowOf<40402>.build is AProtocolGoHomeReq.
constexpr std::size_t OutIndex(int id) { return static_cast<std::size_t>(&Out(id) - kOutbound.data()); }
template <int Id>
inline constexpr const auto &kOutRowOf = kOutRow<OutIndex(Id)>;

}  // namespace aprot::catalogue

#endif
