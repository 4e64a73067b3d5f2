// aprotocol simulate --listen ADDR: the navigation application's side of the
// link, for hosts to be tried against (talk/Simulator.h), from a scenario
// file or the built-in default, or replaying a capture.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cmd/Commands.h"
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

}  // namespace aptool
