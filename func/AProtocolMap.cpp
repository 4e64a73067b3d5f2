// Map view control, favorites, and the wifi and cellular network reports.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/FieldText.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

// Has no arguments to fill in, so the shared bare template is enough. The answer arrives in
// AProtocolCurCityNameRcv.
char *AProtocolCurCityNameReq(void) { return AProtocolSingleQuery(40309); }

// ---- map view control -----------------------------------------------------------

char *AProtocolZoomMapReq(int zoomIn) { return BuildTemplate(catalogue::kOut<40301>, {zoomIn}); }
// Like the other requests of this group, this only fills in the template. The value is not checked
// against a range.
char *AProtocolMapViewChangeReq(int mapView) { return BuildTemplate(catalogue::kOut<40302>, {mapView}); }
char *AProtocolOverViewSwitchReq(int overView) { return BuildTemplate(catalogue::kOut<40303>, {overView}); }
// Both arguments are plain ints matched by position: the function comes first and its status
// second.
char *AProtocolOnOffReq(int functionId, int status) {
    return BuildTemplate(catalogue::kOut<40306>, {functionId, status});
}
char *AProtocolGotoMapReq(int functionId) { return BuildTemplate(catalogue::kOut<40307>, {functionId}); }
char *AProtocolExScreenShowModeNotify(int screenMode) { return BuildTemplate(catalogue::kOut<40005>, {screenMode}); }
// In this and the next two functions the type comes first and the new value second. The order
// matters, as the compiler cannot tell the two ints apart.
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
// One slot per kind of map message. AProtocolFavoriteRcv further down uses the last one.
Slot<AProtocolZoomMapResponseCb> g_cbZoomMapRcv;
Slot<AProtocolOverViewSwitchRcvCb> g_cbOverViewSwitchRcv;
Slot<AProtocolGoToMapRcvCb> g_funcGotoMapRcv;
Slot<AProtocolFuncOnOffResponseCb> g_cbOnOffRcv;
Slot<AProtocolMapScaleStatusRcvCb> g_cbMapScaleStatusRcv;
Slot<AProtocolCurCityNameRcvCb> g_cbCurCityNameRcv;
Slot<AProtocolFavoriteRcvCb> g_cbFavouriteRcv;
}  // namespace

// These three return the int of RegisterNonNull, so the caller can see the outcome. The three void
// functions after them use Register and report nothing.
int AProtocolZoomMapRcvCbReg(AProtocolZoomMapResponseCb cb) { return RegisterNonNull(g_cbZoomMapRcv, cb); }
int AProtocolGoToMapRcvCbReg(AProtocolGoToMapRcvCb cb) { return RegisterNonNull(g_funcGotoMapRcv, cb); }
int AProtocolOnOffRcvCbReg(AProtocolFuncOnOffResponseCb cb) { return RegisterNonNull(g_cbOnOffRcv, cb); }
void AProtocolOverViewSwitchRcvCbReg(AProtocolOverViewSwitchRcvCb cb) { Register(g_cbOverViewSwitchRcv, cb); }
void AProtocolMapScaleStatusRcvCbReg(AProtocolMapScaleStatusRcvCb cb) { Register(g_cbMapScaleStatusRcv, cb); }
void AProtocolCurCityNameRcvCbReg(AProtocolCurCityNameRcvCb cb) { Register(g_cbCurCityNameRcv, cb); }

// The zoom flag picks the label and is also logged and passed on. For example, zoom false, ret
// true and scale false take the Out label and log Zoom(0),Ret(1),Scale(0).
int AProtocolZoomMapResponse(bool zoom, bool ret, bool scale) {
    // The protocol gives these lines with the label as the argument.
    using In = Label<&AProtocolZoomMapResponse>;
    using Out = Label<&AProtocolZoomMapResponse, 0, true>;
    // The choice is made once, so that Rcv::Of and the log line below work with the same label.
    const char *label = zoom ? In::kWords : Out::kWords;
    static constexpr auto kOk = Line<Labelled>(" Ok : Zoom(%d),Ret(%d),Scale(%d)");
    Deliver(g_cbZoomMapRcv.Load(), Rcv::Of(label),
            [&] {
                // The label has to come first, because the Labelled format does not contain it.
                Log(1)(kOk.text, label, static_cast<int>(zoom), static_cast<int>(ret), static_cast<int>(scale));
            },
            zoom, ret, scale);
    return 1;
}

// The return value is whatever DeliverResult gives, with -1 handed to it as a fixed argument.
// AProtocolResolutionChangeRcv hands over 0 at that place.
int AProtocolOverViewSwitchRcv(int ret) {
    using W = Words<&AProtocolOverViewSwitchRcv>;
    static constexpr auto kOk = Line<W>(" Ok : n32Ret(%d)");
    return DeliverResult(g_cbOverViewSwitchRcv.Load(), Rcv::Of<W>(), -1, [&] { Log(1)(kOk.text, ret); }, ret);
}

// Returns 1 even when result is false: a failed switch is seen by the callback and in the log
// only.
int AProtocolGoToMapRcv(int functionId, bool result) {
    using W = Words<&AProtocolGoToMapRcv>;
    static constexpr auto kOk = Line<W>(" Ok : eType(%d),bResult(%d)");
    Deliver(g_funcGotoMapRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, functionId, static_cast<int>(result)); },
            functionId, result);
    return 1;
}

// Here ret is an int and is logged as it came, while AProtocolGoToMapRcv has a bool. The return
// value is 1 in every case.
int AProtocolFuncOnOffResponse(int functionId, int ret) {
    using W = Words<&AProtocolFuncOnOffResponse>;
    static constexpr auto kOk = Line<W>(" Ok : eFuncId(%d),eRet(%d)");
    Deliver(g_cbOnOffRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, functionId, ret); }, functionId, ret);
    return 1;
}

// Returns 0 in every case, unlike the zoom and on/off answers, which return 1.
int AProtocolMapScaleStatusRcv(int scale) {
    using W = Words<&AProtocolMapScaleStatusRcv>;
    static constexpr auto kOk = Line<W>(" Ok : eScale(%d)");
    Deliver(g_cbMapScaleStatusRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, scale); }, scale);
    return 0;
}

// An empty name is not treated specially: it is logged as () and passed on.
int AProtocolCurCityNameRcv(const std::string &name) {
    using W = Words<&AProtocolCurCityNameRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%s)");
    Deliver(g_cbCurCityNameRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, name.c_str()); }, name);
    return 0;
}

// ---- favorites ----------------------------------------------------------------

char *AProtocolFavoriteReq(int favType) { return BuildTemplate(catalogue::kOut<40308>, {favType}); }

void AProtocolFavoriteRcvCbReg(AProtocolFavoriteRcvCb cb) { Register(g_cbFavouriteRcv, cb); }

// The list is taken by value, so the function works on its own copy and later changes to the
// caller's list do not matter. The return value is 0 in every case.
int AProtocolFavoriteRcv(int ret, int favType, std::vector<tagSTPoiInfo> list) {
    using W = Words<&AProtocolFavoriteRcv>;
    static constexpr auto kNone = Line<W>(" Ok : Navi Have No Favarite Data");
    static constexpr auto kOk = Line<W>(
        " Ok : eFavType(%d),f32Lon(%f),f32Lat(%f), \t\t\t\t\t\t   f32ShowLon(%f),f32ShowLat(%f),szName(%s),szAddr(%s),"
        "szTel(%s), \t\t\t\t\t\t   szReName(%s),strPoiId(%s)");
    Deliver(
        g_cbFavouriteRcv.Load(), Rcv::Of<W>(),
        [&] {
            // A nonzero ret gives one line and skips the list, even if the list has entries. This
            // affects the log only: the callback arguments are the same. A ret of 0 with an empty
            // list writes no line here at all.
            if (ret != 0) {
                Log(1)(kNone.text);
                return;
            }
            for (const tagSTPoiInfo &p : list) {
                // Made anew for every place and held in a local, so that its five texts live until
                // Log has used their pointers.
                const PlaceTexts t(p);
                Log(1)(kOk.text, favType, static_cast<double>(p.f32Lon), static_cast<double>(p.f32Lat),
                       static_cast<double>(p.f32ShowLon), static_cast<double>(p.f32ShowLat), t.name.get(),
                       t.addr.get(), t.tel.get(), t.reName.get(), t.poiId.get());
            }
        },
        ret, favType, list);
    return 0;
}

char *AProtocolWifiStatusNotify(int connectStatus, int strength, const char *name) {
    // Both forms of the wifi report come from this one entry: templ2 has no place for a name, and
    // the default template takes three values.
    const catalogue::Outbound &m = catalogue::kOut<40800>;
    // The name pointer alone picks the form: an empty name still sends "Name".
    if (name == nullptr) return BuildTemplate(m.id, m.templ2, m.block, {connectStatus, strength});
    // Reached only with a non-null name, which goes in third place after the two numbers.
    return BuildTemplate(m, {connectStatus, strength, name});
}

// The order is status, type, strength. In the wifi report strength comes second, so the argument
// lists of the two cannot be swapped.
char *AProtocolCellularNetStatusNotify(int connectStatus, int netType, int strength) {
    return BuildTemplate(catalogue::kOut<40802>, {connectStatus, netType, strength});
}
