// Route guidance: destinations and routes, guidance information, parking
// payment, and the CPP information of the map.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolCancelGuideReq(void) { return AProtocolSingleQuery(40401); }
char *AProtocolGuideRemainReq(void) { return AProtocolSingleQuery(40404); }
char *AProtocolHomeCompanySettingReq(void) { return AProtocolSingleQuery(40405); }
char *AProtocolCancelPayByNoPasswdReq(void) { return AProtocolSingleQuery(40411); }

/* >>> section searchmap */
char *AProtocolGetCppReq(int show) { return BuildTemplate(catalogue::kOut<40300>, {show}); }

namespace {
AProtocolCppInfoRcvCb g_funcCppInfoRcv = nullptr;
}  // namespace

void AProtocolCppInfoRcvCbReg(AProtocolCppInfoRcvCb cb) { Register(g_funcCppInfoRcv, cb); }

int AProtocolCppInfoRcv(int ret, const tagSTCppInfo *info) {
    // The host may call the handler itself: a NULL record logs as zeros and
    // empty texts, and is passed on as NULL.
    static const tagSTCppInfo kEmpty{};
    const tagSTCppInfo &r = info ? *info : kEmpty;
    return Deliver(g_funcCppInfoRcv, Rcv("CppInfo"),
                   [&] {
                       Log(1)("Vela Rcv CppInfo Ok : f32Lon(%d),f32Lat(%d),szName(%s),szAddr(%s),szTel(%s),szSpCode(%s),"
                              "szProvince(%s),szCity(%s),szDistrict(%s)",
                              static_cast<int>(r.f32Lon), static_cast<int>(r.f32Lat), r.szName, r.szAddr, r.szTel,
                              r.szSpCode, r.szProvince, r.szCity, r.szDistrict);
                   },
                   ret, info)
               ? 1
               : 0;
}
/* <<< section searchmap */
