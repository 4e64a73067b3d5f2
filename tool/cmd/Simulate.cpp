// aprotocol simulate --listen ADDR: the navigation application's side of the
// link, for hosts to be tried against (talk/Simulator.h), from a scenario
// file or the built-in default, or replaying a capture.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "io/Capture.h"
#include "io/Replay.h"
#include "talk/Scenario.h"
#include "talk/Simulator.h"
#include "text/Error.h"

namespace aptool {

namespace {

SimulatorSettings Settings(const SimulateOptions &o) {
    // field by field, in the order SimulatorSettings declares them
    return {o.listen, o.allowRemote, o.serve, o.once, o.record, o.replay, o.scenario, o.maxLine, o.maxQueue};
}

}  // namespace

int RunSimulate(const SimulateOptions &options) {
    if (!options.junit.empty() && !options.once) throw ToolError(kUsage, "--junit needs --once");
    const SimulatorSettings settings = Settings(options);
    std::optional<Scenario> sc;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> junit(nullptr, &std::fclose);
    try {
        sc.emplace(options.scenario.empty() ? Scenario::Default() : Scenario::FromFile(options.scenario));
        // A replayed capture holds its answers already: the default scenario's
        // rules would answer twice. A scenario named as well keeps its rules.
        if (!options.replay.empty()) {
            replay::Script script = replay::LoadFile(options.replay);
            if (script.texts.empty())
                throw ToolError(kInput, options.replay + " holds no in text to send (" + script.Describe(10, 1) + ")");
            sc->Replay(std::move(script), !options.scenario.empty());
        }
        if (!options.record.empty()) {
            if (const std::string what = Clobbers(settings, options.record); !what.empty())
                throw ToolError(kUsage, "--record " + options.record + " is " + what + "; recording would overwrite it");
            capture::Recorder probe;  // a file that cannot be written is said now, not at the first host
            probe.Open(options.record);
        }
        // made before serving, so that a report that cannot be written is
        // known before the run
        if (!options.junit.empty()) {
            junit.reset(std::fopen(options.junit.c_str(), "w"));
            if (!junit) throw ToolError(kInput, "cannot write " + options.junit + ": " + std::strerror(errno));
        }
    } catch (const ToolError &e) {
        // with --once, 1 is the verdict of the steps alone
        if (options.once) throw ToolError(kUsage, e.what());
        throw;
    }
    if (options.rate > 0) sc->SetRate(options.rate);
    if (options.speed >= 0) sc->SetSpeed(options.speed);
    Simulator sim(settings, std::move(*sc));
    return sim.Run(junit.get());
}

Command AddSimulate(CLI::App &tool) {
    auto o = std::make_shared<SimulateOptions>();
    CLI::App *simc = tool.add_subcommand(
        "simulate", "Play the navigation application on a socket: answer requests, stream a capture.");
    simc->add_option("--listen", o->listen, "unix:PATH, a PATH, or tcp:HOST:PORT (on a loopback address unless --allow-remote).")
        ->required()
        ->type_name("ADDRESS");
    simc->add_option("--scenario", o->scenario,
                     "Rules and stream in JSON lines (default: the built-in examples/default-scenario.jsonl).")
        ->type_name("FILE");
    simc->add_option("--rate", o->rate, "Lines per second of the stream's untimed lines, in place of the scenario's rate "
                     "(default: the scenario's; the built-in one's is 10); timed records keep their own gaps.")
        ->check(CLI::Range(0.001, 100000.0));
    simc->add_option("--replay", o->replay,
                     "Send each host the in texts of this capture at its own pace, in place of the scenario's "
                     "stream; without --scenario no rule answers (the capture holds its answers) (default: none).")
        ->type_name("FILE");
    simc->add_option("--speed", o->speed,
                     "Scale the stream's timing: 2 twice as fast, 0 as fast as the host reads (default 1).")
        ->check(CLI::Range(0.0, 1000.0));
    simc->add_option("--record", o->record,
                     "Record each host's conversation as a timed capture, seen from the host: FILE for the first "
                     "host, then FILE.2, FILE.3, ... (before an extension: s.2.log) (default: none).")
        ->type_name("FILE");
    simc->add_option("--max-line", o->maxLine,
                     "Longest request line in bytes; longer ones are skipped (default " +
                         std::to_string(o->maxLine) + ").")
        ->check(options::kLineBytes);
    simc->add_option("--max-queue", o->maxQueue,
                     "Bytes waiting for a host before its requests wait too (default " +
                         std::to_string(o->maxQueue) + ").")
        ->check(options::kQueueBytes);
    simc->add_flag("--allow-remote", o->allowRemote, "Listen on a TCP address that is not a loopback one (default: loopback only).");
    auto *serve = simc->add_option("--serve", o->serve, "Stop after this many hosts have come and gone (default: run until "
                                           "interrupted).")
        ->check(CLI::PositiveNumber);
    simc->add_flag("--once", o->once,
                   "Serve one host, run the scenario's steps and exit when they are through or the host leaves: "
                   "status 0 when every step passed, 1 when one failed or never ran, 2 for a usage or scenario "
                   "error (default: serve hosts until interrupted).")
        ->excludes(serve);
    // needs --once, checked by simulate itself: CLI11's "Needs:" column
    // would hide the description
    simc->add_option("--junit", o->junit, "With --once: write a JUnit XML report of the steps to this file (default: none).")
        ->type_name("FILE");
    simc->footer(
        "Log on standard error: one line per text received (<) and sent (>), per host that comes or goes, and\n"
        "per step's outcome. A scenario line is a rule, {\"on\": 40402, \"send\": {\"Id\":30402,\"Ret\":0}}\n"
        "(optional \"delay\" in seconds, \"close\": true), the stream, {\"stream\": \"drive.jsonl\", \"rate\": 10}\n"
        "(optional \"speed\", \"loop\", \"close\"; a timed capture's in records keep their own gaps), or a\n"
        "step, run in file order for each host: {\"send\": TEXT}, {\"expect\": WHAT, \"where\": {\"Member\": VALUE},\n"
        "\"within\": 5}, {\"expect_none\": WHAT, \"within\": 5}, {\"sleep\": SECONDS}, {\"replay\": \"capture.log\",\n"
        "\"speed\": 1}, each with an optional \"name\".\n"
        "\"$Key\" in an answer takes the request's member Key.");
    return {simc, [o] { return RunSimulate(*o); }};
}

}  // namespace aptool
