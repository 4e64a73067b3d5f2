// Common interface: the generic single query, navigation status and
// navigation operations.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolSingleQuery(int id) {
    return BuildTemplate(id, catalogue::kBare, 64, {});
}

/* >>> section guidance */
/* <<< section guidance */




/* >>> section lifecycle */
namespace {
AProtocolNaviOperateNotifyRcvCb g_cbNaviOperateRcv = nullptr;
}  // namespace

char *AProtocolNaviOperateNotify(int type) { return BuildTemplate(catalogue::kOut<40900>, {type}); }

void AProtocolNaviOperateNotifyRcvCbReg(AProtocolNaviOperateNotifyRcvCb cb) { Register(g_cbNaviOperateRcv, cb); }

// Operation reports write no log line, with or without a callback.
int AProtocolNaviOperateNotifyRcv(ENaviOpeType_ type, int ret) {
    return DeliverResult(g_cbNaviOperateRcv, Rcv::Silent(), -1, NoLog, type, ret);
}
/* <<< section lifecycle */
