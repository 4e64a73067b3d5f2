// aprotocol host --connect ADDR: a reference host. Commands on standard
// input (talk/HostScript.h) are built with the library, sent and freed;
// every line that comes back goes through AProtocolParase, and each
// delivery prints as `decode` prints it (talk/HostLoop.h).
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>

#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "decode/TextDecoder.h"
#include "io/Output.h"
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
    // the script would be truncated, and its records read back as commands
    output::RefuseInput(options.record, "--record", {{"-", "standard input"}});
    const HostSettings settings = Settings(options);
    HostVoice voice;
    HostScript script(voice, std::max(options.maxLine, kMinCommandLine));
    HostLoop loop(settings, filter, voice, script);
    channel::StopSignals signals;
    if (!loop.Connect(channel::ParseAddress(options.connect), signals)) return kInput;
    TextDecoder decoder(options.text, false, filter);
    // a person at the prompt has --hide for a drive's receipts; a script's
    // output gets the library's failures alone, as decode's
    const int level = options.logLevel != kHostLogDefault ? options.logLevel
                      : isatty(STDOUT_FILENO)             ? 8
                                                          : kLibraryFailures;
    StderrLog log(level);
    loop.Run(decoder, log, signals);
    std::fflush(stdout);
    decoder.Summary();
    loop.Summary();
    if (signals.Interrupted()) return kInterrupted;
    return voice.failures() ? kInput : kOk;
}

Command AddHost(CLI::App &tool) {
    auto o = std::make_shared<HostOptions>();
    CLI::App *hostc = tool.add_subcommand(
        "host", "A reference host on a socket: commands on standard input are built and sent, and every "
                "message received is decoded as by decode.");
    hostc->add_option("--connect", o->connect, "unix:PATH, a PATH, or tcp:HOST:PORT.")
        ->required()
        ->type_name("ADDRESS");
    hostc->add_flag("--text", o->text, options::kTextForm);
    options::AddLog(hostc, o->logLevel);
    hostc->add_option("--linger", o->linger,
                      "Seconds to go on reading after the last command has been sent (default 0.5).")
        ->check(CLI::Range(0.0, 86400.0));
    hostc->add_option("--retry", o->retry, "Seconds to keep trying to connect (default 0: once).")
        ->check(CLI::Range(0.0, 86400.0));
    hostc->add_option("--id", o->ids,
                      "Show only these identifiers, received or sent: identifiers and ranges, 30409,30600-30699 "
                      "(default: all).")
        ->type_name("IDS");
    hostc->add_option("--dir", o->dir,
                      "Show only one direction: in (the deliveries of what is received) or out (what is sent) "
                      "(default: both).")
        ->type_name("TEXT:{in,out}");
    hostc->add_option("--record", o->record,
                      "Record every text sent and received as a timed capture, created or truncated (never "
                      "standard input, nor through a symbolic link) (default: none).")
        ->type_name("FILE");
    options::AddMaxLine(hostc, o->maxLine, "Longest line received, in bytes; longer ones are reported and skipped");
    hostc->add_option("--max-queue", o->maxQueue,
                      "Bytes waiting for the peer before commands wait too (default " +
                          std::to_string(o->maxQueue) + ").")
        ->check(options::kQueueBytes);
    hostc->add_option("--hide", o->hide,
                      "Count the deliveries of these identifiers, and the library's log lines for them, instead of "
                      "printing them, so that a streamed drive does not flood the screen: identifiers and ranges, 30409,30600-30699 (default: none).")
        ->type_name("IDS");
    hostc->footer(
        "Commands, one per line: build NAME [ARGS ...] (as aprotocol build; quote JSON as in a shell),\n"
        "send TEXT (as it is), wait ID [SECONDS] (until a message ID has come after the text that\n"
        "ended the last wait or expect; at most SECONDS, default 5), expect ID [KEY=VALUE ...] [SECONDS] (as wait, until a delivery of ID\n"
        "has these values, named as decode prints them: ret=0, info.szName=...), sleep SECONDS, quit,\n"
        "help. The host ends at the end of its input, once everything is sent and --linger has passed,\n"
        "or when the peer closes. Exit status 1 if a command failed, a wait or expect saw nothing that\n"
        "would do, something could not be sent, or the connection failed or ended before the last\n"
        "command ran (those not run are named).");
    return {hostc, [o] { return RunHost(*o); }};
}

}  // namespace aptool
