// aprotocol simulate --listen ADDR: the navigation application's side of the
// link, for hosts to be tried against (talk/Simulator.h), from a scenario
// file or the built-in default, or replaying a capture.
#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "io/Capture.h"
#include "io/Output.h"
#include "io/Replay.h"
#include "talk/Junit.h"
#include "talk/Scenario.h"
#include "talk/Simulator.h"
#include "text/Error.h"

namespace aptool {

namespace {

SimulatorSettings Settings(const SimulateOptions &o) {
    // field by field, in the order SimulatorSettings declares them
    return {o.listen, o.allowRemote, o.serve, o.once, o.record, o.junit, o.maxLine, o.maxQueue};
}

// What --speed and --rate take: what a scenario's "speed" and "rate" take.
CLI::Validator PaceCheck(bool speed) {
    return CLI::Validator(
        [speed](std::string &text) -> std::string {
            double d = 0;
            if (!CLI::detail::lexical_cast(text, d) || !(speed ? replay::SpeedOk(d) : replay::RateOk(d)))
                return std::string("takes ") + (speed ? replay::kSpeeds : replay::kRates) + ", not " + text;
            return std::string();
        },
        speed ? "0 or 0.001 to 1000" : "0.001 to 100000");
}

// The scenario, with the capture to replay in its stream when there is one.
Scenario Load(const SimulateOptions &options, std::vector<output::Input> &inputs) {
    Scenario sc = options.scenario.empty() ? Scenario::Default(options.maxLine)
                                               : Scenario::FromFile(options.scenario, options.maxLine);
    inputs = sc.inputs();
    // A replayed capture holds its answers already: the default scenario's
    // rules would answer twice. A scenario named as well keeps its rules.
    if (!options.replay.empty()) {
        replay::Script script = replay::LoadFile(options.replay, options.maxLine);
        if (script.texts.empty())
            throw ToolError(kInput, options.replay + " holds no in text to send (" + script.Describe(replay::kDefaultRate, 1) + ")");
        sc.Replay(std::move(script), !options.scenario.empty());
        inputs.push_back({options.replay, "the capture being replayed"});
    }
    return sc;
}

}  // namespace

int RunSimulate(const SimulateOptions &options) {
    if (!options.junit.empty() && !options.once) throw ToolError(kUsage, "--junit needs --once");
    const SimulatorSettings settings = Settings(options);
    std::optional<Scenario> sc;
    try {
        std::vector<output::Input> inputs;
        sc.emplace(Load(options, inputs));
        // no output may be an input, which it would truncate: all are
        // checked before any is opened for writing
        RefuseRecordingOver(options.record, inputs);
        output::RefuseInput(options.junit, "--junit", inputs);
        // what cannot be written is said now, not at the first host or at
        // the end of the run
        if (!options.record.empty()) {
            capture::Recorder probe;
            probe.Open(options.record);
        }
        if (!options.junit.empty()) CheckJunitWritable(options.junit);
    } catch (const ToolError &e) {
        // with --once, 1 is the verdict of the steps alone
        if (options.once) throw ToolError(kUsage, e.what());
        throw;
    }
    if (options.rate > 0) sc->SetRate(options.rate);
    if (options.speed >= 0) sc->SetSpeed(options.speed);
    Simulator sim(settings, std::move(*sc));
    return sim.Run();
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
        ->type_name("HZ")
        ->check(PaceCheck(false));
    simc->add_option("--replay", o->replay,
                     "Send each host the in texts of this capture at its own pace, in place of the scenario's "
                     "stream; without --scenario no rule answers (the capture holds its answers) (default: none).")
        ->type_name("FILE");
    simc->add_option("--speed", o->speed,
                     "Scale the stream's timing: 2 twice as fast, 0 as fast as the host reads (default 1).")
        ->type_name("X")
        ->check(PaceCheck(true));
    simc->add_option("--record", o->record,
                     "Record each host's conversation as a timed capture, seen from the host: FILE for the first "
                     "host, then FILE.2, FILE.3, ... (before an extension: s.2.log) (default: none).")
        ->type_name("FILE");
    options::AddMaxLine(simc, o->maxLine,
                        "Longest request line, and line of a streamed or replayed capture, in bytes; longer ones are "
                        "skipped");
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
