// The navigation application's life cycle: heartbeat, foreground and
// background.
#include "AProtocol.h"
#include "common/Catalogue.h"
#include "common/Receive.h"
#include "common/TemplateBuilder.h"

using namespace aprot;

namespace {
// Filled by the CbReg functions and loaded once per message by the matching receive functions.
Slot<AProtocolHeartBeatRcvCb> g_cbHearBeatRcv;
Slot<AProtocolNaviForeGroundStatusRcvCb> g_cbNaviForeGroundStatusRcv;
Slot<AProtocolNaviForeGroundResponseCb> g_cbNaviForceGroundResponse;
}  // namespace

char *AProtocolNaviForeBackSwithReq(int foreBack) { return BuildTemplate(catalogue::kOut<40700>, {foreBack}); }

void AProtocolHeartBeatRcvCbReg(AProtocolHeartBeatRcvCb cb) { Register(g_cbHearBeatRcv, cb); }

// Has no return value, so the caller cannot see whether a callback took the heartbeat.
void AProtocolHeartBeatRcv(int heartBeat) {
    using W = Words<&AProtocolHeartBeatRcv>;
    static constexpr auto kOk = Line<W>(" Ok : (%d)");
    Deliver(g_cbHearBeatRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, heartBeat); }, heartBeat);
}

// Goes through RegisterNonNull and hands its int back, unlike the heartbeat registration, which
// returns nothing.
int AProtocolNaviForeGroundStatusRcvCbReg(AProtocolNaviForeGroundStatusRcvCb cb) {
    return RegisterNonNull(g_cbNaviForeGroundStatusRcv, cb);
}

// Returns 1 whatever status and ret are. Neither value is tested here.
int AProtocolNaviForeGroundStatusRcv(int status, int ret) {
    using W = Words<&AProtocolNaviForeGroundStatusRcv>;
    static constexpr auto kOk = Line<W>(" Ok : eStatus(%d),Result(%d)");
    Deliver(g_cbNaviForeGroundStatusRcv.Load(), Rcv::Of<W>(), [&] { Log(1)(kOk.text, status, ret); }, status, ret);
    return 1;
}

int AProtocolNaviForeGroundResponseCbReg(AProtocolNaviForeGroundResponseCb cb) {
    return RegisterNonNull(g_cbNaviForceGroundResponse, cb);
}

// A request of 2 takes the first label, logs eStatus(2) and reaches the callback as 2. A request
// of 0 takes the second label.
int AProtocolNaviForeGroundResponse(int request) {
    // Any value but 0 asks for the front; the value itself goes on unchanged.
    // The protocol gives these lines with the name as the argument.
    const char *name = request != 0 ? Label<&AProtocolNaviForeGroundResponse>::kWords
                                    : Label<&AProtocolNaviForeGroundResponse, 0, true>::kWords;
    // The label is known only at run time, so it cannot be built into the format. It has to be the
    // first argument of Log, ahead of the status.
    static constexpr auto kOk = Line<Labelled>(" Ok : eStatus(%d)");
    Deliver(g_cbNaviForceGroundResponse.Load(), Rcv::Of(name), [&] { Log(1)(kOk.text, name, request); }, request);
    return 1;
}
