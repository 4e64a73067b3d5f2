// The inbound entries, made from the catalogue rows, and one entry per
// outbound message. Identifiers, builders, forms and templates come from the
// catalogue; an outbound entry adds only the names of the arguments.
#include "bind/Bindings.h"

namespace aptool {

Receiving::Receiving(Receiver &r) {
    for (const InboundEntry &e : InboundTable()) e.install();
    AProtocolDebugCbReg(&Receiving::Hook);
    receiver_ = &r;
}

Receiving::~Receiving() {
    receiver_ = nullptr;
    AProtocolDebugCbReg(nullptr);
}

void Receiving::Hook(const char *) {
    if (receiver_) receiver_->Routed();
}

std::vector<std::string> SplitNames(const char *names) {
    std::vector<std::string> out;
    for (const char *p = names; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char *end = std::strchr(p, ' ');
        if (end == nullptr) end = p + std::strlen(p);
        out.emplace_back(p, end);
        p = end;
    }
    return out;
}

// One entry per registration function, in catalogue order (30500 and 30501
// share theirs).
const std::vector<InboundEntry> &InboundTable() {
    static const std::vector<InboundEntry> table = [] {
        std::vector<InboundEntry> t;
        aprot::catalogue::ForEachRow([&](auto i) {
            constexpr std::size_t I = decltype(i)::value;
            for (const InboundEntry &seen : t)
                if (std::strcmp(seen.registration, aprot::catalogue::kRow<I>.registration) == 0) return;
            t.push_back(FromRow<I>(t.size()));
        });
        return t;
    }();
    return table;
}

const std::vector<OutboundEntry> &OutboundTable() {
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
