// Voice prompts, mute state and volume.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

namespace {
// Registration and receipt meet only through these slots: a CbReg function hands its callback to
// Register, and the matching receive handler fetches it with Load when a message arrives.
Slot<AProtocolNaviTextRcvResponseCb> g_cbNaviTextRcv;
Slot<AProtocolMuteStateRcvCb> g_cbMuteStateRcv;
Slot<AProtocolNaviQuerySysVolumCb> g_cbNaviQuerySysVolumRcv;
Slot<AProtocolNaviVolumRcvCb> g_cbNaviVolumRcv;
}  // namespace

char *AProtocolMuteStateReq(void) { return AProtocolSingleQuery(40200); }

char *AProtocolVolumValueNotify(int curLevel, int totalLevel) {
    // The values follow the template after its leading Id, which comes from the row: levels 5 and
    // 30 give {"Id":40201,"CurLevel":5,"TotalLevel":30}.
    return BuildTemplate(catalogue::kOut<40201>, {curLevel, totalLevel});
}

void AProtocolNaviTextRcvCbReg(AProtocolNaviTextRcvResponseCb cb) { Register(g_cbNaviTextRcv, cb); }

// A null text changes only the log line and is still passed to Deliver. The lambda captures text
// by reference, so it must run before this function returns.
void AProtocolNaviTextRcvResponse(const char *text) {
    using W = Words<&AProtocolNaviTextRcvResponse>;
    static constexpr auto kNull = Line<W>(" Ok : Text is Null");
    static constexpr auto kOk = Line<W>(" Ok : (%s)");
    Deliver(g_cbNaviTextRcv.Load(), Rcv::Of<W>(),
            [&] {
                // printf's %s must not see NULL; the callback still gets it as is.
                if (text == nullptr)
                    Log(1)(kNull.text);
                else
                    Log(1)(kOk.text, text);
            },
            text);
}

void AProtocolMuteStateRcvCbReg(AProtocolMuteStateRcvCb cb) { Register(g_cbMuteStateRcv, cb); }

void AProtocolMuteStateRcv(int muteState) {
    using W = Words<&AProtocolMuteStateRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    // The log line goes in as a callable, so nothing is formatted unless Deliver runs it; the
    // trailing muteState is the callback's argument.
    Deliver(g_cbMuteStateRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, muteState); }, muteState);
}

void AProtocolNaviQuerySysVolumCbReg(AProtocolNaviQuerySysVolumCb cb) { Register(g_cbNaviQuerySysVolumRcv, cb); }

void AProtocolNaviQuerySysVolum(void) {
    using W = Words<&AProtocolNaviQuerySysVolum>;
    static constexpr auto kOk = Line<W>(" Ok");
    Deliver(g_cbNaviQuerySysVolumRcv.Load(), Rcv::Of<W>(), [] { Log(1)(kOk.text); });
}

void AProtocolNaviVolumRcvCbReg(AProtocolNaviVolumRcvCb cb) { Register(g_cbNaviVolumRcv, cb); }

void AProtocolNaviVolumRcv(int curLevel, int totalLevel) {
    using W = Words<&AProtocolNaviVolumRcv>;
    static constexpr auto kOk = Line<W>(" Ok : Cur(%d),Total(%d)");
    // The order of the trailing arguments is the callback's parameter order, and the catalogue row
    // names them "curLevel totalLevel"; keep all three in step.
    Deliver(g_cbNaviVolumRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, curLevel, totalLevel); }, curLevel,
            totalLevel);
}
