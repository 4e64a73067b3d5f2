// Route guidance: destinations and routes, guidance information, parking
// payment, and the CPP information of the map.
#include <cstddef>
#include <cstring>

#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/JsonBuilder.h"
#include "common/Receive.h"
#include "common/FieldText.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

namespace {

// Builds the outgoing JSON requests for route guidance, parking payment and CPP information, and
// hands the matching inbound results to callbacks that the host registers. A request function
// returns the message text as a char pointer, made by the JSON builder, from a template or from a
// bare identifier. For inbound data, the parser decodes a message into plain values or a local
// record and calls a handler here, which loads its callback from a slot and passes both to Deliver
// with a lambda that writes the log line. The slots are the state shared between registration and
// delivery, so a callback has to be registered before the message it should receive.
Slot<AProtocolDestSetResultResponseCb> g_cbDestSetRcv;
Slot<AProtocolGoHomeRcvCb> g_funcGoHomeRcv;
Slot<AProtocolGoOfficeRcvCb> g_funcGoOfficeRcv;
Slot<AProtocolPoiInfoRcvCb> g_funcPoiInfoRcv;
Slot<AProtocolHomeCompanySettingRcvCb> g_funcHomeCompanySetting;
Slot<AProtocolPoiLabelRcvCb> g_funcPoiLabelRcv;
Slot<AProtocolRoutePreferSeRcvCb> g_cbRoutePreferSetting;
Slot<AProtocolTBTNotifyCb> g_funcTBTRcv;
Slot<AProtocolGuidRemainResultCb> g_funcGuidRemainRcv;
Slot<AProtocolLastMileInfoRcvCb> g_funcLastMileRcv;
Slot<AProtocolParkPayInfoRcvCb> g_funcParkPayInfoRcv;

}  // namespace

// ---- destinations and routes ----------------------------------------------

char *AProtocolDestSetReq(const tagSTGPoiDestInfo *info) {
    // No record means no message: the caller gets a null pointer and has to test for it before
    // using the result.
    if (info == nullptr) return nullptr;
    // The four texts are held in named locals because the builder below is given the pointers from
    // get(); the locals live until the return expression, Finish included, has been evaluated.
    const FieldText name(info->Name);
    const FieldText poiId(info->PoiId);
    const FieldText addr(info->Addr);
    const FieldText typeCode(info->TypeCode);
    // All four texts are written even when empty, unlike in the import request below. MidWay is
    // reduced to 1 or 0, IsGuide is fixed at 1, and CoordType travels under the key "Dev".
    return JsonMessage(40400)
        .Text("PoiName", name.get())
        .Double("Lon", info->Lon)
        .Double("Lat", info->Lat)
        .Text("PoiId", poiId.get())
        .Double("ShowLon", info->ShowLon)
        .Double("ShowLat", info->ShowLat)
        .Int("MidWay", info->MidWay ? 1 : 0)
        .Int("RoutingPolicy", info->Policy)
        .Int("PoiType", info->PoiType)
        .Text("Addr", addr.get())
        .Text("TypeCode", typeCode.get())
        .Int("IsGuide", 1)
        .Int("Dev", info->CoordType)
        .Finish();
}

// Shares the record type of the destination request but sends less of it: MidWay, Addr, TypeCode
// and CoordType are left out, so values set there by the caller have no effect on this message.
char *AProtocolPoiImportReq(const tagSTGPoiDestInfo *info, int selector) {
    if (info == nullptr) return nullptr;
    const FieldText name(info->Name);
    const FieldText poiId(info->PoiId);
    // The identifier is not fixed here; the catalogue picks it from the selector. The builder is a
    // named object, not one chain, because two members are added conditionally further down.
    JsonMessage m(catalogue::PoiImportPick(selector));
    m.Double("Lon", info->Lon)
        .Double("Lat", info->Lat)
        .Double("ShowLon", info->ShowLon)
        .Double("ShowLat", info->ShowLat)
        .Int("RoutingPolicy", info->Policy)
        .Int("PoiType", info->PoiType);
    // An empty text drops its key altogether. With the name "Home" and an empty PoiId, the message
    // ends with "PoiName" and has no "PoiId" member. Both come after the numbers, so the member
    // order differs from the destination request.
    if (!name.empty()) m.Text("PoiName", name.get());
    if (!poiId.empty()) m.Text("PoiId", poiId.get());
    return m.Finish();
}

// The outbound identifier selects the template at compile time and the argument is its single
// value. The integer is passed on unchanged, with no range check or reduction to 0 or 1; the next
// three requests work the same way.
char *AProtocolGoHomeReq(int isGuide) { return BuildTemplate(catalogue::kOut<40402>, {isGuide}); }
char *AProtocolGoOfficeReq(int isGuide) { return BuildTemplate(catalogue::kOut<40403>, {isGuide}); }
char *AProtocolRepalceMidWayPoints(int replace) { return BuildTemplate(catalogue::kOut<40410>, {replace}); }
char *AProtocolRoutePreferSet(int prefer) { return BuildTemplate(catalogue::kOut<40413>, {prefer}); }
// A request without parameters needs no template: the identifier is all that the caller supplies.
char *AProtocolCancelGuideReq(void) { return AProtocolSingleQuery(40401); }
char *AProtocolHomeCompanySettingReq(void) { return AProtocolSingleQuery(40405); }

// Registration touches the slot and nothing else. Handlers read the slot anew for each message, so
// a change takes effect from the next load and does not replay earlier results.
void AProtocolDestSetRcvCbReg(AProtocolDestSetResultResponseCb cb) { Register(g_cbDestSetRcv, cb); }
void AProtocolGoHomeRcvCbReg(AProtocolGoHomeRcvCb cb) { Register(g_funcGoHomeRcv, cb); }
void AProtocolGoOfficeRcvCbReg(AProtocolGoOfficeRcvCb cb) { Register(g_funcGoOfficeRcv, cb); }
void AProtocolPoiInfoRcvCbReg(AProtocolPoiInfoRcvCb cb) { Register(g_funcPoiInfoRcv, cb); }
void AProtocolHomeCompanySettingRcvCbReg(AProtocolHomeCompanySettingRcvCb cb) {
    Register(g_funcHomeCompanySetting, cb);
}
void AProtocolPoiLabelRcvCbReg(AProtocolPoiLabelRcvCb cb) { Register(g_funcPoiLabelRcv, cb); }
void AProtocolRoutePreferSetRcvCbReg(AProtocolRoutePreferSeRcvCb cb) { Register(g_cbRoutePreferSetting, cb); }

// The decoder casts the JSON integer to unsigned and the callback gets it back as int. A result of
// -1 arrives here as 4294967295, takes the branch above 1, is logged as ErrCode(-1) and is handed
// on as -1.
int AProtocolDestSetResultResponse(uint32_t code) {
    // Compared as unsigned: every negative code is an error code too.
    using W = Words<&AProtocolDestSetResultResponse>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    static constexpr auto kErr = Line<W>(" Failed : ErrCode(%d)");
    Deliver(g_cbDestSetRcv.Load(), Rcv::Of<W>(),
            [&] {
                // Zero matches neither branch, so it produces no result line, although it is still
                // passed to Deliver as the callback's argument.
                if (code == 1u) {
                    Log(1)(kOk.text, static_cast<int>(code));
                } else if (code > 1u) {
                    Log(8)(kErr.text, static_cast<int>(code));
                }
            },
            static_cast<int>(code));
    // The outcome of Deliver is not reflected in this value, so a caller can't learn from it
    // whether a callback ran.
    return 0;
}

// The result is not judged here: one log text serves every value, and the callback has to
// interpret ret. The return value is 1 regardless of what Deliver reports, as in the office
// handler below.
int AProtocolGoHomeRcv(int ret) {
    using W = Words<&AProtocolGoHomeRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    Deliver(g_funcGoHomeRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, ret); }, ret);
    return 1;
}

int AProtocolGoOfficeRcv(int ret) {
    using W = Words<&AProtocolGoOfficeRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    Deliver(g_funcGoOfficeRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, ret); }, ret);
    return 1;
}

// The decoder passes the address of a record on its own stack, so the callback must copy whatever
// it wants to keep after returning. MidWay, TypeCode and CoordType hold their defaults on that
// path, because the decoder does not read them from the message.
int AProtocolPoiInfoRcv(const tagSTGPoiDestInfo *info) {
    using W = Words<&AProtocolPoiInfoRcv>;
    // The order of the conversions has to match the argument list of the Log call below, which
    // puts latitude before longitude. The tabs are part of the logged text.
    static constexpr auto kOk = Line<W>(
        " Ok : Name(%s),Lat(%f),Lon(%f),ShowLat(%f),ShowLon(%f),Policy(%d),MidWay(%d),PoiId(%s),Addr(%s), \t\t\t\t   "
        "TypeCode(%s),PoiType(%d),CoordType(%d)");
    // The slot is loaded once, so the null-record check and the delivery work with the same
    // callback even if another is registered in between.
    const auto cb = g_funcPoiInfoRcv.Load();
    // This has to come before Deliver, because both the log lambda and the callback are given the
    // pointer. A refused record ends the handler with 0.
    if (RefuseNullRecord(info, cb != nullptr, kInfoIsNull<W>.text)) return 0;
    return Deliver(cb, Rcv::Of<W>(),
                   [&] {
                       // The text copies are made inside the lambda, so their cost arises when the
                       // log step runs and not on entry to the handler.
                       const FieldText name(info->Name);
                       const FieldText poiId(info->PoiId);
                       const FieldText addr(info->Addr);
                       const FieldText typeCode(info->TypeCode);
                       Log(1)(kOk.text, name.get(), static_cast<double>(info->Lat), static_cast<double>(info->Lon),
                              static_cast<double>(info->ShowLat), static_cast<double>(info->ShowLon), info->Policy,
                              info->MidWay ? 1 : 0, poiId.get(), addr.get(), typeCode.get(), info->PoiType,
                              info->CoordType);
                   },
                   info)
               ? 1
               : 0;
}

// The decoder supplies -1 when the message has no such member, so the callback can see that value
// without the sender having written it. The label handler below shares this default.
int AProtocolHomeCompanySettingRcv(int setting) {
    using W = Words<&AProtocolHomeCompanySettingRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    return Deliver(g_funcHomeCompanySetting.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, setting); }, setting)
               ? 1
               : 0;
}

int AProtocolPoiLabelRcv(int label) {
    using W = Words<&AProtocolPoiLabelRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    return Deliver(g_funcPoiLabelRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, label); }, label)
               ? 1
               : 0;
}

int AProtocolRoutePreferSeRcv(int ret, int err) {
    using W = Words<&AProtocolRoutePreferSeRcv>;
    static constexpr auto kOk = Line<W>(" Ok : n32Ret(%d), eErr(%d)");
    // Both values default to 0 in the decoder, so a missing member looks the same to the callback
    // as a transmitted 0. The return value is 1 or 0 according to what Deliver reports.
    return Deliver(g_cbRoutePreferSetting.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, ret, err); }, ret, err)
               ? 1
               : 0;
}

// ---- guidance information ---------------------------------------------------

char *AProtocolGuideRemainReq(void) { return AProtocolSingleQuery(40404); }

void AProtocolTBTRcvCbReg(AProtocolTBTNotifyCb cb) { Register(g_funcTBTRcv, cb); }
void AProtocolGuidRemainRcvCbReg(AProtocolGuidRemainResultCb cb) { Register(g_funcGuidRemainRcv, cb); }
void AProtocolLastMileInfoRcvCbReg(AProtocolLastMileInfoRcvCb cb) { Register(g_funcLastMileRcv, cb); }

int AProtocolTBTNotify(const tagSTGuideInfo *info) {
    using W = Words<&AProtocolTBTNotify>;
    // Has 27 conversions that must stay in step with the 27 arguments below; adding a field means
    // changing both, at the same position.
    static constexpr auto kOk = Line<W>(
        " Ok : uType(%d),szCurRoadName(%s),szNextRoadName(%s),u32SapaDistance(%d),"
        "u32SapaType(%d), \t\t\t\t   u32CameraDstance(%d),u32CameraType(%d),u32CameraSpeed(%d),"
        "u32CameraIndex(%d),u32TurnId(%d), \t\t\t\t   u32TotalRemainDis(%d),"
        "u32TotalArrivalTime(%d),u32SegmentRemainDis(%d),u32SegmentArrivalTime(%d), \t\t\t\t   "
        "u32CarDirection(%d),u32LimitedSpeed(%d),u32SegmentNum(%d),u32CurPointNum(%d),"
        "u32Roung_About_Num(%d), \t\t\t\t   u32TotalAllDis(%d),u32TotalAllTime(%d),"
        "u32CarSpeed(%d),u32TrafficLightNum(%d),u32SapaNum(%d), \t\t\t\t   szSapaName(%s),"
        "u32CurRoadType(%d),bArriveStatus(%d)");
    const auto cb = g_funcTBTRcv.Load();
    if (RefuseNullRecord(info, cb != nullptr, kInfoIsNull<W>.text)) return 0;
    return Deliver(cb, Rcv::Of<W>(),
                   [&] {
                       const tagSTGuideInfo &r = *info;
                       // The unsigned fields print as %d: their int pattern.
                       auto d = [](uint32_t v) { return static_cast<int>(v); };
                       // Uses log level 2, where the other record handlers here use 1. Through the
                       // helper d, a field holding 4294967295 appears as -1 in the log, while the
                       // callback receives the untouched record.
                       Log(2)(kOk.text, d(r.uType), r.szCurRoadName.c_str(), r.szNextRoadName.c_str(),
                              d(r.u32SapaDistance), d(r.u32SapaType), d(r.u32CameraDstance), d(r.u32CameraType), d(r.u32CameraSpeed),
                              d(r.u32CameraIndex), d(r.u32TurnId), d(r.u32TotalRemainDis), d(r.u32TotalArrivalTime),
                              d(r.u32SegmentRemainDis), d(r.u32SegmentArrivalTime), d(r.u32CarDirection),
                              d(r.u32LimitedSpeed), d(r.u32SegmentNum), d(r.u32CurPointNum), d(r.u32Roung_About_Num),
                              d(r.u32TotalAllDis), d(r.u32TotalAllTime), d(r.u32CarSpeed), d(r.u32TrafficLightNum),
                              d(r.u32SapaNum), r.szSapaName.c_str(), d(r.u32CurRoadType), r.bArriveStatus ? 1 : 0);
                   },
                   info)
               ? 1
               : 0;
}

// Borrows the full guidance record for a message that fills just the remaining distance and
// arrival time; the other fields keep their defaults and carry no news. The flag goes to the
// callback but not into the log line.
int AProtocolGuidRemainResult(int flag, const tagSTGuideInfo *info) {
    using W = Words<&AProtocolGuidRemainResult>;
    static constexpr auto kOk = Line<W>(" Ok : u32TotalRemainDis(%d),u32TotalArrivalTime(%d)");
    const auto cb = g_funcGuidRemainRcv.Load();
    if (RefuseNullRecord(info, cb != nullptr, kInfoIsNull<W>.text)) return 0;
    return Deliver(cb, Rcv::Of<W>(),
                   [&] {
                       Log(1)(kOk.text, static_cast<int>(info->u32TotalRemainDis),
                              static_cast<int>(info->u32TotalArrivalTime));
                   },
                   flag, info)
               ? 1
               : 0;
}

// The decoder reads the name and the two coordinates, so on that path IsEncrypt shows the record's
// default and not something taken from the message.
int AProtocolLastMileInfoRcv(const tagSTGLastMileInfo *info) {
    using W = Words<&AProtocolLastMileInfoRcv>;
    static constexpr auto kOk = Line<W>(" Ok : strName(%s),Lat(%f),Lon(%f),IsEncrypt(%d)");
    const auto cb = g_funcLastMileRcv.Load();
    if (RefuseNullRecord(info, cb != nullptr, kInfoIsNull<W>.text)) return 0;
    return Deliver(cb, Rcv::Of<W>(),
                   [&] {
                       const FieldText name(info->strName);
                       Log(1)(kOk.text, name.get(),
                              static_cast<double>(info->Lat), static_cast<double>(info->Lon), info->IsEncrypt ? 1 : 0);
                   },
                   info)
               ? 1
               : 0;
}

// ---- parking payment --------------------------------------------------------

char *AProtocolCancelPayByNoPasswdReq(void) { return AProtocolSingleQuery(40411); }

void AProtocolParkPayInfoRcvCbReg(AProtocolParkPayInfoRcvCb cb) { Register(g_funcParkPayInfoRcv, cb); }

int AProtocolParkPayInfoRcv(const tagSTGPackPayInfo *info) {
    using W = Words<&AProtocolParkPayInfoRcv>;
    static constexpr auto kOk = Line<W>(
        " Ok : eParkMode(%d),strParkName(%s),strTitle(%s),strContent(%s),"
        "bIsPayByNoPasswd(%d), \t\t\t\t   f32TotalFee(%f),f32UnPayFee(%f),un32StayTime(%d),"
        "Year(%d),Mon(%d),Day(%d),Hour(%d),Minute(%d),Second(%d), \t\t\t\t   ");
    // The buttons form a list of varying length, so they get a line each instead of a place in the
    // fixed format above.
    static constexpr auto kButton = Line<W>(" Button[%d] : eType(%d),strContent(%s)");
    const auto cb = g_funcParkPayInfoRcv.Load();
    if (RefuseNullRecord(info, cb != nullptr, kInfoIsNull<W>.text)) return 0;
    return Deliver(cb, Rcv::Of<W>(),
                   [&] {
                       const tagSTGPackPayInfo &r = *info;
                       // The stay time is printed before the date, unlike the record's order.
                       Log(1)(kOk.text, r.eParkMode, r.strParkName.c_str(), r.strTitle.c_str(), r.strContent.c_str(),
                              r.bIsPayByNoPasswd ? 1 : 0, static_cast<double>(r.f32TotalFee),
                              static_cast<double>(r.f32UnPayFee), static_cast<int>(r.un32StayTime),
                              static_cast<int>(r.Year), static_cast<int>(r.Mon), static_cast<int>(r.Day),
                              static_cast<int>(r.Hour), static_cast<int>(r.Minute), static_cast<int>(r.Second));
                       // Numbers the buttons from 0 in list order: two buttons give Button[0] and
                       // Button[1], and an empty list adds no line.
                       int i = 0;
                       for (const tagSTGBtnTips &b : r.vecBtnTips) {
                           Log(1)(kButton.text, i++, b.eType, b.strContent.c_str());
                       }
                   },
                   info)
               ? 1
               : 0;
}

char *AProtocolGetCppReq(int show) { return BuildTemplate(catalogue::kOut<40300>, {show}); }

namespace {
Slot<AProtocolCppInfoRcvCb> g_funcCppInfoRcv;
}  // namespace

void AProtocolCppInfoRcvCbReg(AProtocolCppInfoRcvCb cb) { Register(g_funcCppInfoRcv, cb); }

// The result code reaches the callback next to the record but is absent from the log line. The
// decoder does not fill szSpCode, so it arrives as the record was created.
int AProtocolCppInfoRcv(int ret, const tagSTCppInfo *info) {
    using W = Words<&AProtocolCppInfoRcv>;
    static constexpr auto kOk = Line<W>(
        " Ok : f32Lon(%d),f32Lat(%d),szName(%s),szAddr(%s),szTel(%s),szSpCode(%s),szProvince(%s),szCity(%s),"
        "szDistrict(%s)");
    const auto cb = g_funcCppInfoRcv.Load();
    if (RefuseNullRecord(info, cb != nullptr, kInfoIsNull<W>.text)) return 0;
    return Deliver(cb, Rcv::Of<W>(),
                   [&] {
                       const tagSTCppInfo &r = *info;
                       const FieldText name(r.szName), addr(r.szAddr), tel(r.szTel);
                       const FieldText spCode(r.szSpCode);
                       const FieldText province(r.szProvince), city(r.szCity), district(r.szDistrict);
                       // The format prints the coordinates with %d, hence the casts to int: a
                       // value of 116.75 would be logged as 116. This affects the log alone, since
                       // the callback gets the record itself.
                       Log(1)(kOk.text, static_cast<int>(r.f32Lon), static_cast<int>(r.f32Lat), name.get(),
                              addr.get(), tel.get(), spCode.get(), province.get(), city.get(), district.get());
                   },
                   ret, info)
               ? 1
               : 0;
}
