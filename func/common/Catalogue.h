// The catalogue of every message: identifier, direction, the function that
// builds or receives it, and for outbound templates the template and block
// size. Builders format from these rows; the tool's list and the tests read
// the same rows.
#ifndef APROTOCOL_CATALOGUE_H
#define APROTOCOL_CATALOGUE_H

#include <cstddef>

namespace aprot::catalogue {

enum class Form : unsigned char { Template, Json, Bare };

struct Outbound {
    int id;
    const char *builder;
    Form form;
    unsigned block;      // bytes; 0 for the json-c form (exact length)
    const char *templ;   // template form only; the bare query's is {"Id":%d}
    const char *templ2;  // a second template, where the builder picks one
};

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

// Who decodes an inbound identifier.
enum class Decoder : unsigned char { Dispatcher, Map, Guide, Location, HostOnly };
enum class Registration : unsigned char { Plain, RefusesNull };

struct Inbound {
    int id;  // 0 for the handlers the host calls itself
    Decoder decoder;
    const char *handler;
    const char *registration;
    Registration kind;
};

// clang-format off
inline constexpr Inbound kInbound[] = {
    {30000, Decoder::Dispatcher, "AProtocolUUIDReqResponse",         "AProtocolUUIDReqCbReg",                 Registration::Plain},
    {0,     Decoder::HostOnly,   "AProtocolUDiskInfoReqResponse",    "AProtocolUDiskInfoReqCbReg",            Registration::Plain},
    {30100, Decoder::Dispatcher, "AProtocolGPSTimeRcv",              "AProtocolGPSTimeRcvCbReg",              Registration::Plain},
    {30101, Decoder::Dispatcher, "AProtocolSysTimeRcvResponse",      "AProtocolSysTimeReqResponseCbReg",      Registration::Plain},
    {30201, Decoder::Dispatcher, "AProtocolNaviTextRcvResponse",     "AProtocolNaviTextRcvCbReg",             Registration::Plain},
    {30202, Decoder::Dispatcher, "AProtocolMuteStateRcv",            "AProtocolMuteStateRcvCbReg",            Registration::Plain},
    {30203, Decoder::Dispatcher, "AProtocolNaviQuerySysVolum",       "AProtocolNaviQuerySysVolumCbReg",       Registration::Plain},
    {30204, Decoder::Dispatcher, "AProtocolNaviVolumRcv",            "AProtocolNaviVolumRcvCbReg",            Registration::Plain},
    {30300, Decoder::Map,        "AProtocolCppInfoRcv",              "AProtocolCppInfoRcvCbReg",              Registration::Plain},
    {30301, Decoder::Map,        "AProtocolZoomMapResponse",         "AProtocolZoomMapRcvCbReg",              Registration::RefusesNull},
    {30303, Decoder::Map,        "AProtocolOverViewSwitchRcv",       "AProtocolOverViewSwitchRcvCbReg",       Registration::Plain},
    {30305, Decoder::Map,        "AProtocolGoToMapRcv",              "AProtocolGoToMapRcvCbReg",              Registration::RefusesNull},
    {30306, Decoder::Map,        "AProtocolFuncOnOffResponse",       "AProtocolOnOffRcvCbReg",                Registration::RefusesNull},
    {30307, Decoder::Map,        "AProtocolFavoriteRcv",             "AProtocolFavoriteRcvCbReg",             Registration::Plain},
    {0,     Decoder::HostOnly,   "AProtocolAddFavoriteRcv",          "AProtocolAddFavoriteCbReg",             Registration::Plain},
    {30308, Decoder::Map,        "AProtocolMapScaleStatusRcv",       "AProtocolMapScaleStatusRcvCbReg",       Registration::Plain},
    {30309, Decoder::Map,        "AProtocolCurCityNameRcv",          "AProtocolCurCityNameRcvCbReg",          Registration::Plain},
    {30400, Decoder::Guide,      "AProtocolDestSetResultResponse",   "AProtocolDestSetRcvCbReg",              Registration::Plain},
    {30402, Decoder::Guide,      "AProtocolGoHomeRcv",               "AProtocolGoHomeRcvCbReg",               Registration::Plain},
    {30403, Decoder::Guide,      "AProtocolGoOfficeRcv",             "AProtocolGoOfficeRcvCbReg",             Registration::Plain},
    {30404, Decoder::Guide,      "AProtocolGuidRemainResult",        "AProtocolGuidRemainRcvCbReg",           Registration::Plain},
    {30406, Decoder::Guide,      "AProtocolPoiInfoRcv",              "AProtocolPoiInfoRcvCbReg",              Registration::Plain},
    {30408, Decoder::Guide,      "AProtocolNaviStatRcv",             "AProtocolNaviStatRcvCbReg",             Registration::Plain},
    {30409, Decoder::Guide,      "AProtocolTBTNotify",               "AProtocolTBTRcvCbReg",                  Registration::Plain},
    {30410, Decoder::Guide,      "AProtocolLastMileInfoRcv",         "AProtocolLastMileInfoRcvCbReg",         Registration::Plain},
    {30411, Decoder::Guide,      "AProtocolHomeCompanySettingRcv",   "AProtocolHomeCompanySettingRcvCbReg",   Registration::Plain},
    {30412, Decoder::Guide,      "AProtocolParkPayInfoRcv",          "AProtocolParkPayInfoRcvCbReg",          Registration::Plain},
    {30413, Decoder::Guide,      "AProtocolPoiLabelRcv",             "AProtocolPoiLabelRcvCbReg",             Registration::Plain},
    {30414, Decoder::Guide,      "AProtocolRoutePreferSeRcv",        "AProtocolRoutePreferSetRcvCbReg",       Registration::Plain},
    {30500, Decoder::Dispatcher, "AProtocolSearchResultRcv",         "AProtocolSearchResultRcvCbReg",         Registration::Plain},
    {30501, Decoder::Dispatcher, "AProtocolSearchResultRcv",         "AProtocolSearchResultRcvCbReg",         Registration::Plain},
    {30502, Decoder::Dispatcher, "AProtocolRouteSearchResultRcv",    "AProtocolRouteSearchResultRcvCbReg",    Registration::Plain},
    {30600, Decoder::Location,   "AProtocolNemaRcv",                 "AProtocolNemaRcvReg",                   Registration::Plain},
    {30603, Decoder::Location,   "AProtocolSatlliteInfoRcv",         "AProtocolSatlliteInfoRcvReg",           Registration::Plain},
    {30604, Decoder::Location,   "AProtocolDrInfoRcv",               "AProtocolDrInfoRcvReg",                 Registration::Plain},
    {30605, Decoder::Location,   "AProtocolGpsValidTimeRcv",         "AProtocolGPsValidTimeRcvReg",           Registration::Plain},
    {30606, Decoder::Location,   "AProtocolSpeedRcv",                "AProtocolSpeedRcvReg",                  Registration::Plain},
    {30700, Decoder::Dispatcher, "AProtocolNaviForeGroundStatusRcv", "AProtocolNaviForeGroundStatusRcvCbReg", Registration::RefusesNull},
    {30701, Decoder::Dispatcher, "AProtocolNaviForeGroundResponse",  "AProtocolNaviForeGroundResponseCbReg",  Registration::RefusesNull},
    {30702, Decoder::Dispatcher, "AProtocolNetworkSetResponse",      "AProtocolNetworkSetResponseCbReg",      Registration::Plain},
    {30703, Decoder::Dispatcher, "AProtocolResolutionChangeRcv",     "AProtocolResolutionChangeReqCbReg",     Registration::Plain},
    {30704, Decoder::Dispatcher, "AProtocolNaviQueryAccountRcv",     "AProtocolNaviQueryAccountCbReg",        Registration::Plain},
    {30705, Decoder::Dispatcher, "AProtocolUnregRcv",                "AProtocolUnregRcvCbReg",                Registration::Plain},
    {30706, Decoder::Dispatcher, "AProtocolAccountInfoRcv",          "AProtocolRcvAccountInfoCbReg",          Registration::Plain},
    {30707, Decoder::Dispatcher, "AProtocolLogoutRcv",               "AProtocolLogoutRcvCbReg",               Registration::Plain},
    {30708, Decoder::Dispatcher, "AProtocolUnBindRcv",               "AProtocolUnBindRcvCbReg",               Registration::Plain},
    {30709, Decoder::Dispatcher, "AProtocolRegisterRcv",             "AProtocolRegisterRcvCbReg",             Registration::Plain},
    {30900, Decoder::Dispatcher, "AProtocolHeartBeatRcv",            "AProtocolHeartBeatRcvCbReg",            Registration::Plain},
    {30904, Decoder::Dispatcher, "AProtocolNaviOperateNotifyRcv",    "AProtocolNaviOperateNotifyRcvCbReg",    Registration::Plain},
    {31002, Decoder::Dispatcher, "AProtocolAutoVersionRcv",          "AProtocolAutoVersionRcvReg",            Registration::Plain},
};
// clang-format on

// The outbound row of `id`; a compile-time error when there is none.
constexpr const Outbound &Out(int id) {
    for (const Outbound &m : kOutbound)
        if (m.id == id) return m;
    throw "no such outbound identifier";
}

// Forces the look-up to happen at compile time: BuildTemplate(kOut<40402>, ...).
template <int Id>
inline constexpr const Outbound &kOut = Out(Id);

}  // namespace aprot::catalogue

#endif
