// The navigation application's life cycle: heartbeat, foreground and
// background.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

namespace {
AProtocolHeartBeatRcvCb g_cbHearBeatRcv = nullptr;
AProtocolNaviForeGroundStatusRcvCb g_cbNaviForeGroundStatusRcv = nullptr;
AProtocolNaviForeGroundResponseCb g_cbNaviForceGroundResponse = nullptr;
}  // namespace

char *AProtocolNaviForeBackSwithReq(int foreBack) { return BuildTemplate(catalogue::kOut<40700>, {foreBack}); }

void AProtocolHeartBeatRcvCbReg(AProtocolHeartBeatRcvCb cb) { Register(g_cbHearBeatRcv, cb); }

void AProtocolHeartBeatRcv(int heartBeat) {
    Deliver(g_cbHearBeatRcv, Rcv("HearBeat"), [&] { Log(1)("Vela Rcv HearBeat Ok : (%d)", heartBeat); }, heartBeat);
}

int AProtocolNaviForeGroundStatusRcvCbReg(AProtocolNaviForeGroundStatusRcvCb cb) {
    return RegisterNonNull(g_cbNaviForeGroundStatusRcv, cb);
}

int AProtocolNaviForeGroundStatusRcv(int status, int ret) {
    Deliver(g_cbNaviForeGroundStatusRcv, Rcv("NaviForeBackSwith"),
            [&] { Log(1)("Vela Rcv NaviForeBackSwith Ok : eStatus(%d),Result(%d)", status, ret); }, status, ret);
    return 1;
}

int AProtocolNaviForeGroundResponseCbReg(AProtocolNaviForeGroundResponseCb cb) {
    return RegisterNonNull(g_cbNaviForceGroundResponse, cb);
}

int AProtocolNaviForeGroundResponse(int request) {
    // Any value but 0 asks for the front; the value itself goes on unchanged.
    const char *name = request != 0 ? "NaviFront" : "NaviBack";
    Deliver(g_cbNaviForceGroundResponse, Rcv(name), [&] { Log(1)("Vela Rcv %s Ok : eStatus(%d)", name, request); },
            request);
    return 1;
}
