// aprotocol host --connect ADDR: a reference host. Commands on standard
// input (talk/HostScript.h) are built with the library, sent and freed;
// every line that comes back goes through AProtocolParase, and each
// delivery prints as `decode` prints it (talk/HostLoop.h).
#include <algorithm>
#include <cstdio>

#include "cmd/Commands.h"
#include "decode/TextDecoder.h"
#include "io/Signals.h"
#include "io/Socket.h"
#include "talk/HostLoop.h"
#include "talk/HostScript.h"
#include "text/Error.h"
#include "text/IdList.h"
#include "text/LogSink.h"

namespace aptool {

namespace {

constexpr std::size_t kMinCommandLine = 1024 * 1024;

// What the host prints; parsed before connecting, so that a bad list is a
// usage error.
DecodeFilter Filter(const HostOptions &o) {
    DecodeFilter f = DecodeFilter::Parse(o.ids, o.dir);
    if (!o.hide.empty()) f.hidden = IdList::Parse(o.hide);
    return f;
}

// HostSettings field by field, in the order it declares them.
HostSettings Settings(const HostOptions &o) { return {o.linger, o.retry, o.maxLine, o.maxQueue, o.record}; }

}  // namespace

int RunHost(const HostOptions &options) {
    const DecodeFilter filter = Filter(options);
    const HostSettings settings = Settings(options);
    HostVoice voice;
    HostScript script(voice, std::max(options.maxLine, kMinCommandLine));
    HostLoop loop(settings, filter, voice, script);
    channel::StopSignals signals;
    if (!loop.Connect(channel::ParseAddress(options.connect), signals)) return kInput;
    TextDecoder decoder(options.text, false, filter);
    StderrLog log(options.logLevel);
    loop.Run(decoder, log, signals);
    std::fflush(stdout);
    decoder.Summary();
    loop.Summary();
    if (signals.Interrupted()) return kInterrupted;
    return voice.failures() ? kInput : kOk;
}

}  // namespace aptool
