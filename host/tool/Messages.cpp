// One entry per message. Identifiers, handlers, forms and templates come from
// the catalogue; an entry adds only the names of the values (inbound) or of
// the arguments (outbound), and for an inbound message that reaches no
// callback without one member, that member's name.
#include "Tables.h"

namespace aptool {

const std::vector<InboundEntry> &InboundTable() {
    static const std::vector<InboundEntry> table = {
        // vehicle and system state, requests from the application, positioning
        APTOOL_IN(AProtocolUUIDReqCbReg),
        APTOOL_IN(AProtocolUDiskInfoReqCbReg),
        APTOOL_IN(AProtocolSysTimeReqResponseCbReg),
        APTOOL_IN(AProtocolNetworkSetResponseCbReg, "open").Needs("WifiOpenReq"),
        APTOOL_IN(AProtocolAutoVersionRcvReg, "version"),
        APTOOL_IN(AProtocolGPSTimeRcvCbReg, "valid", "time"),
        APTOOL_IN(AProtocolNemaRcvReg, "ret", "nmea"),
        APTOOL_IN(AProtocolSatlliteInfoRcvReg, "ret", "info"),
        APTOOL_IN(AProtocolDrInfoRcvReg, "ret", "info"),
        APTOOL_IN(AProtocolGPsValidTimeRcvReg, "time"),
        APTOOL_IN(AProtocolSpeedRcvReg, "speed"),
        // lifecycle and display area, sound and volume, accounts
        APTOOL_IN(AProtocolHeartBeatRcvCbReg, "heartBeat").Needs("HeartBeat"),
        APTOOL_IN(AProtocolNaviForeGroundStatusRcvCbReg, "status", "ret"),
        APTOOL_IN(AProtocolNaviForeGroundResponseCbReg, "request").Needs("ForeGroundReq"),
        APTOOL_IN(AProtocolResolutionChangeReqCbReg, "ret", "resolution"),
        APTOOL_IN(AProtocolNaviOperateNotifyRcvCbReg, "type", "ret"),
        APTOOL_IN(AProtocolNaviTextRcvCbReg, "text").Needs("SoundText"),
        APTOOL_IN(AProtocolMuteStateRcvCbReg, "muteState"),
        APTOOL_IN(AProtocolNaviQuerySysVolumCbReg),
        APTOOL_IN(AProtocolNaviVolumRcvCbReg, "curLevel", "totalLevel"),
        APTOOL_IN(AProtocolNaviQueryAccountCbReg),
        APTOOL_IN(AProtocolUnregRcvCbReg, "ret"),
        APTOOL_IN(AProtocolRcvAccountInfoCbReg, "info"),
        APTOOL_IN(AProtocolLogoutRcvCbReg, "status", "account"),
        APTOOL_IN(AProtocolUnBindRcvCbReg, "carAccount", "autoAccount"),
        APTOOL_IN(AProtocolRegisterRcvCbReg),
        // search, map view, favorites
        APTOOL_IN(AProtocolSearchResultRcvCbReg, "ret", "list"),
        APTOOL_IN(AProtocolRouteSearchResultRcvCbReg, "ret", "searchType", "list"),
        APTOOL_IN(AProtocolCppInfoRcvCbReg, "ret", "info"),
        APTOOL_IN(AProtocolZoomMapRcvCbReg, "zoom", "ret", "scale"),
        APTOOL_IN(AProtocolOverViewSwitchRcvCbReg, "ret"),
        APTOOL_IN(AProtocolGoToMapRcvCbReg, "functionId", "result"),
        APTOOL_IN(AProtocolOnOffRcvCbReg, "functionId", "ret"),
        APTOOL_IN(AProtocolMapScaleStatusRcvCbReg, "scale"),
        APTOOL_IN(AProtocolCurCityNameRcvCbReg, "name"),
        APTOOL_IN(AProtocolFavoriteRcvCbReg, "ret", "favType", "list"),
        APTOOL_IN(AProtocolAddFavoriteCbReg, "result"),
        // guidance: destinations, guidance information, parking payment
        APTOOL_IN(AProtocolDestSetRcvCbReg, "code").Needs("Ret"),
        APTOOL_IN(AProtocolGoHomeRcvCbReg, "ret").Needs("Ret"),
        APTOOL_IN(AProtocolGoOfficeRcvCbReg, "ret").Needs("Ret"),
        APTOOL_IN(AProtocolPoiInfoRcvCbReg, "info"),
        APTOOL_IN(AProtocolHomeCompanySettingRcvCbReg, "setting"),
        APTOOL_IN(AProtocolPoiLabelRcvCbReg, "label"),
        APTOOL_IN(AProtocolRoutePreferSetRcvCbReg, "ret", "err"),
        APTOOL_IN(AProtocolTBTRcvCbReg, "info"),
        APTOOL_IN(AProtocolGuidRemainRcvCbReg, "flag", "info").Needs("Ret"),
        APTOOL_IN(AProtocolNaviStatRcvCbReg, "status", "second"),
        APTOOL_IN(AProtocolLastMileInfoRcvCbReg, "info"),
        APTOOL_IN(AProtocolParkPayInfoRcvCbReg, "info"),
    };
    return table;
}

const std::vector<OutboundEntry> &OutboundTable() {
    // The learning in Outbound.cpp goes through this table and calls each entry to find out what
    // it writes. A catalogue builder without an entry here is therefore never called, and Check
    // then refuses texts with its identifier because it cannot know their members. Add the entry
    // together with the catalogue row.
    static const std::vector<OutboundEntry> table = {
        APTOOL_OUT(AProtocolSingleQuery, "id"),
        // vehicle and system state, positioning
        APTOOL_OUT(AProtocolUUIDNotify, "uuid"),
        APTOOL_OUT(AProtocolIllumiStatusNotify, "illumiStatus"),
        APTOOL_OUT(AProtocolOilStatusNotify, "alert", "percent", "dtg", "crusingDis"),
        APTOOL_OUT(AProtocolCarStatNotify, "status"),
        APTOOL_OUT(AProtocolUDiskInfoNotify, "info"),
        APTOOL_OUT(AProtocolCarNumberNotify, "carNumber"),
        APTOOL_OUT(AProtocolSysTimeNotify, "sysTime"),
        APTOOL_OUT(AProtocolFactoryResetReq),
        APTOOL_OUT(AProtocolLanguageChange, "lang"),
        APTOOL_OUT(AProtocolSpeedNotify, "speed", "timeStamp"),
        APTOOL_OUT(AProtocolGroyAngleNotify, "angle"),
        APTOOL_OUT(AProtocolHardKeyPub, "keyId", "state"),
        APTOOL_OUT(AProtocolWifiStatusNotify, "connectStatus", "strength", "name?"),
        APTOOL_OUT(AProtocolCellularNetStatusNotify, "connectStatus", "netType", "strength"),
        APTOOL_OUT(AProtocolNaviRunStatusReq),
        APTOOL_OUT(AProtocolGpsTimeReq),
        APTOOL_OUT(AProtocolNmeaReq, "open"),
        APTOOL_OUT(AProtocolSatlliteInfoReq, "open"),
        APTOOL_OUT(AProtocolDrInfoReq, "open"),
        APTOOL_OUT(AProtocolGpsValidTimeReq),
        APTOOL_OUT(AProtocolSpeedReq),
        // lifecycle and display area, sound and volume, accounts
        APTOOL_OUT(AProtocolNaviForeBackSwithReq, "foreBack"),
        APTOOL_OUT(AProtocolResolutionChangeReq, "resolution"),
        APTOOL_OUT(AProtocolRetroNotify, "retro"),
        APTOOL_OUT(AProtocolNaviOperateNotify, "type"),
        APTOOL_OUT(AProtocolMuteStateReq),
        APTOOL_OUT(AProtocolVolumValueNotify, "curLevel", "totalLevel"),
        APTOOL_OUT(AProtocolBindAccountReq, "req"),
        APTOOL_OUT(AProtocolUnregVelaAccountReq, "req"),
        APTOOL_OUT(AProtocolCarAccoutNotify, "info"),
        // search, map view, favorites
        APTOOL_OUT(AProtocolKeyWordSearchReq, "info"),
        APTOOL_OUT(AProtocolAroundSearchReq, "info"),
        APTOOL_OUT(AProtocolRouteSearchReq, "info"),
        APTOOL_OUT(AProtocolGetCppReq, "show"),
        APTOOL_OUT(AProtocolZoomMapReq, "zoomIn"),
        APTOOL_OUT(AProtocolMapViewChangeReq, "mapView"),
        APTOOL_OUT(AProtocolOverViewSwitchReq, "overView"),
        APTOOL_OUT(AProtocolOnOffReq, "functionId", "status"),
        APTOOL_OUT(AProtocolGotoMapReq, "functionId"),
        APTOOL_OUT(AProtocolExScreenShowModeNotify, "screenMode"),
        APTOOL_OUT(AProtocolExScreenScaleSetNotify, "type", "scale"),
        APTOOL_OUT(AProtocolExScreenViewModeSetNotify, "type", "viewMode"),
        APTOOL_OUT(AProtocolExScreenCarPosSetNotify, "type", "carPos"),
        APTOOL_OUT(AProtocolCurCityNameReq),
        APTOOL_OUT(AProtocolFavoriteReq, "favType"),
        APTOOL_OUT(AProtocolAddFavorite, "favType", "forceReplace"),
        APTOOL_OUT(AProtocolCancleAddFarvorite, "favType"),
        // guidance: destinations, guidance information, parking payment
        APTOOL_OUT(AProtocolDestSetReq, "info"),
        APTOOL_OUT(AProtocolPoiImportReq, "info", "selector"),
        APTOOL_OUT(AProtocolGoHomeReq, "isGuide"),
        APTOOL_OUT(AProtocolGoOfficeReq, "isGuide"),
        APTOOL_OUT(AProtocolRepalceMidWayPoints, "replace"),
        APTOOL_OUT(AProtocolRoutePreferSet, "prefer"),
        APTOOL_OUT(AProtocolCancelGuideReq),
        APTOOL_OUT(AProtocolHomeCompanySettingReq),
        APTOOL_OUT(AProtocolGuideRemainReq),
        APTOOL_OUT(AProtocolCancelPayByNoPasswdReq),
    };
    return table;
}

}  // namespace aptool
