// Map view control, favorites, and the wifi and cellular network reports.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolCurCityNameReq(void) { return AProtocolSingleQuery(40309); }

// ---- map view control -----------------------------------------------------------

char *AProtocolZoomMapReq(int zoomIn) { return BuildTemplate(catalogue::kOut<40301>, {zoomIn}); }
char *AProtocolMapViewChangeReq(int mapView) { return BuildTemplate(catalogue::kOut<40302>, {mapView}); }
char *AProtocolOverViewSwitchReq(int overView) { return BuildTemplate(catalogue::kOut<40303>, {overView}); }
char *AProtocolOnOffReq(int functionId, int status) {
    return BuildTemplate(catalogue::kOut<40306>, {functionId, status});
}
char *AProtocolGotoMapReq(int functionId) { return BuildTemplate(catalogue::kOut<40307>, {functionId}); }
char *AProtocolExScreenShowModeNotify(int screenMode) { return BuildTemplate(catalogue::kOut<40005>, {screenMode}); }
char *AProtocolExScreenScaleSetNotify(int type, int scale) {
    return BuildTemplate(catalogue::kOut<40006>, {type, scale});
}
char *AProtocolExScreenViewModeSetNotify(int type, int viewMode) {
    return BuildTemplate(catalogue::kOut<40007>, {type, viewMode});
}
char *AProtocolExScreenCarPosSetNotify(int type, int carPos) {
    return BuildTemplate(catalogue::kOut<40008>, {type, carPos});
}

namespace {
AProtocolZoomMapResponseCb g_cbZoomMapRcv = nullptr;
AProtocolOverViewSwitchRcvCb g_cbOverViewSwitchRcv = nullptr;
AProtocolGoToMapRcvCb g_funcGotoMapRcv = nullptr;
AProtocolFuncOnOffResponseCb g_cbOnOffRcv = nullptr;
AProtocolMapScaleStatusRcvCb g_cbMapScaleStatusRcv = nullptr;
AProtocolCurCityNameRcvCb g_cbCurCityNameRcv = nullptr;
AProtocolFavoriteRcvCb g_cbFavouriteRcv = nullptr;
}  // namespace

int AProtocolZoomMapRcvCbReg(AProtocolZoomMapResponseCb cb) { return RegisterNonNull(g_cbZoomMapRcv, cb); }
int AProtocolGoToMapRcvCbReg(AProtocolGoToMapRcvCb cb) { return RegisterNonNull(g_funcGotoMapRcv, cb); }
int AProtocolOnOffRcvCbReg(AProtocolFuncOnOffResponseCb cb) { return RegisterNonNull(g_cbOnOffRcv, cb); }
void AProtocolOverViewSwitchRcvCbReg(AProtocolOverViewSwitchRcvCb cb) { Register(g_cbOverViewSwitchRcv, cb); }
void AProtocolMapScaleStatusRcvCbReg(AProtocolMapScaleStatusRcvCb cb) { Register(g_cbMapScaleStatusRcv, cb); }
void AProtocolCurCityNameRcvCbReg(AProtocolCurCityNameRcvCb cb) { Register(g_cbCurCityNameRcv, cb); }

int AProtocolZoomMapResponse(bool zoom, bool ret, bool scale) {
    const char *label = zoom ? "ZoomIn" : "ZoomOut";
    Deliver(g_cbZoomMapRcv, Rcv(label),
            [&] {
                Log(1)("Vela Rcv %s Ok : Zoom(%d),Ret(%d),Scale(%d)", label, static_cast<int>(zoom), static_cast<int>(ret),
                       static_cast<int>(scale));
            },
            zoom, ret, scale);
    return 1;
}

int AProtocolOverViewSwitchRcv(int ret) {
    return DeliverResult(g_cbOverViewSwitchRcv, Rcv("OverView"), -1,
                         [&] { Log(1)("Vela Rcv OverView Ok : n32Ret(%d)", ret); }, ret);
}

int AProtocolGoToMapRcv(int functionId, bool result) {
    Deliver(g_funcGotoMapRcv, Rcv("GoToMap"),
            [&] { Log(1)("Vela Rcv GoToMap Ok : eType(%d),bResult(%d)", functionId, static_cast<int>(result)); },
            functionId, result);
    return 1;
}

int AProtocolFuncOnOffResponse(int functionId, int ret) {
    Deliver(g_cbOnOffRcv, Rcv("FuncOnOff"), [&] { Log(1)("Vela Rcv FuncOnOff Ok : eFuncId(%d),eRet(%d)", functionId, ret); },
            functionId, ret);
    return 1;
}

int AProtocolMapScaleStatusRcv(int scale) {
    Deliver(g_cbMapScaleStatusRcv, Rcv("MapScaleStatus"),
            [&] { Log(1)("Vela Rcv MapScaleStatus Ok : eScale(%d)", scale); }, scale);
    return 0;
}

int AProtocolCurCityNameRcv(const std::string &name) {
    Deliver(g_cbCurCityNameRcv, Rcv("CurCityName"), [&] { Log(1)("Vela Rcv CurCityName Ok : (%s)", name.c_str()); },
            name);
    return 0;
}

// ---- favorites ----------------------------------------------------------------

char *AProtocolFavoriteReq(int favType) { return BuildTemplate(catalogue::kOut<40308>, {favType}); }

void AProtocolFavoriteRcvCbReg(AProtocolFavoriteRcvCb cb) { Register(g_cbFavouriteRcv, cb); }

int AProtocolFavoriteRcv(int ret, int favType, std::vector<tagSTPoiInfo> list) {
    Deliver(
        g_cbFavouriteRcv, Rcv("Favorite"),
        [&] {
            if (ret != 0) {
                Log(1)("Vela Rcv Favorite Ok : Navi Have No Favarite Data");
                return;
            }
            for (const tagSTPoiInfo &p : list)
                Log(1)("Vela Rcv Favorite Ok : eFavType(%d),f32Lon(%f),f32Lat(%f), \t\t\t\t\t\t   "
                       "f32ShowLon(%f),f32ShowLat(%f),szName(%s),szAddr(%s),szTel(%s), \t\t\t\t\t\t   "
                       "szReName(%s),strPoiId(%s)",
                       favType, static_cast<double>(p.f32Lon), static_cast<double>(p.f32Lat),
                       static_cast<double>(p.f32ShowLon), static_cast<double>(p.f32ShowLat), p.szName, p.szAddr,
                       p.szTel, p.szReName, p.strPoiId);
        },
        ret, favType, list);
    return 0;
}

char *AProtocolWifiStatusNotify(int connectStatus, int strength, const char *name) {
    const catalogue::Outbound &m = catalogue::kOut<40800>;
    // The name pointer alone picks the form: an empty name still sends "Name".
    if (name == nullptr) return BuildTemplate(m.id, m.templ2, m.block, {connectStatus, strength});
    return BuildTemplate(m, {connectStatus, strength, name});
}

char *AProtocolCellularNetStatusNotify(int connectStatus, int netType, int strength) {
    return BuildTemplate(catalogue::kOut<40802>, {connectStatus, netType, strength});
}
