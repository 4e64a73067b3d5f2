// Common interface: the generic single query, navigation status and
// navigation operations.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

char *AProtocolSingleQuery(int id) {
    return BuildTemplate(id, catalogue::kAnyQuery.templ, catalogue::kAnyQuery.block, {});
}

namespace {
Slot<AProtocolNaviStatRcvCb> g_cbNaviStatRcv;
}  // namespace

void AProtocolNaviStatRcvCbReg(AProtocolNaviStatRcvCb cb) { Register(g_cbNaviStatRcv, cb); }

// The status is whatever int arrived, -1 for a message without one.
int AProtocolNaviStatRcv(ENaviStatus_ status, int second) {
    using W = Words<&AProtocolNaviStatRcv>;
    static constexpr auto kOk = Line<W>(" Ok : stat(%d),dir(%d)");
    Deliver(g_cbNaviStatRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, static_cast<int>(status), second); },
            status, second);
    return 0;
}


namespace {
Slot<AProtocolNaviOperateNotifyRcvCb> g_cbNaviOperateRcv;
}  // namespace

char *AProtocolNaviOperateNotify(int type) { return BuildTemplate(catalogue::kOut<40900>, {type}); }

void AProtocolNaviOperateNotifyRcvCbReg(AProtocolNaviOperateNotifyRcvCb cb) { Register(g_cbNaviOperateRcv, cb); }

// Operation reports write no log line, with or without a callback.
int AProtocolNaviOperateNotifyRcv(ENaviOpeType_ type, int ret) {
    return DeliverResult(g_cbNaviOperateRcv.Load(), Rcv::Silent(), -1, NoLog, type, ret);
}
