// Voice prompts, mute state and volume.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

namespace {
AProtocolNaviTextRcvResponseCb g_cbNaviTextRcv = nullptr;
AProtocolMuteStateRcvCb g_cbMuteStateRcv = nullptr;
AProtocolNaviQuerySysVolumCb g_cbNaviQuerySysVolumRcv = nullptr;
AProtocolNaviVolumRcvCb g_cbNaviVolumRcv = nullptr;
}  // namespace

char *AProtocolMuteStateReq(void) { return AProtocolSingleQuery(40200); }

char *AProtocolVolumValueNotify(int curLevel, int totalLevel) {
    return BuildTemplate(catalogue::kOut<40201>, {curLevel, totalLevel});
}

void AProtocolNaviTextRcvCbReg(AProtocolNaviTextRcvResponseCb cb) { Register(g_cbNaviTextRcv, cb); }

void AProtocolNaviTextRcvResponse(const char *text) {
    Deliver(g_cbNaviTextRcv, Rcv("NaviText"),
            [&] {
                // printf's %s must not see NULL; the callback still gets it as is.
                if (text == nullptr)
                    Log(1)("Vela Rcv NaviText Ok : Text is Null");
                else
                    Log(1)("Vela Rcv NaviText Ok : (%s)", text);
            },
            text);
}

void AProtocolMuteStateRcvCbReg(AProtocolMuteStateRcvCb cb) { Register(g_cbMuteStateRcv, cb); }

void AProtocolMuteStateRcv(int muteState) {
    Deliver(g_cbMuteStateRcv, Rcv("MuteState"), [&] { Log(1)("Vela Rcv MuteState Ok : (%d)", muteState); }, muteState);
}

void AProtocolNaviQuerySysVolumCbReg(AProtocolNaviQuerySysVolumCb cb) { Register(g_cbNaviQuerySysVolumRcv, cb); }

void AProtocolNaviQuerySysVolum(void) {
    Deliver(g_cbNaviQuerySysVolumRcv, Rcv("NaviQuerySysVolum"), [] { Log(1)("Vela Rcv NaviQuerySysVolum Ok"); });
}

void AProtocolNaviVolumRcvCbReg(AProtocolNaviVolumRcvCb cb) { Register(g_cbNaviVolumRcv, cb); }

void AProtocolNaviVolumRcv(int curLevel, int totalLevel) {
    Deliver(g_cbNaviVolumRcv, Rcv("NaviVolum"),
            [&] { Log(1)("Vela Rcv NaviVolum Ok : Cur(%d),Total(%d)", curLevel, totalLevel); }, curLevel, totalLevel);
}
