// The navigation application's side of the link, for hosts to be tried
// against: it answers requests by the rules of a scenario, streams its
// capture to every host that connects and runs its steps for each; one log
// line on standard error for every text received or sent. One thread, one
// poll loop; every buffer has a bound, and a host that does not read its
// answers is simply not read from until it does.
#ifndef APROTOCOL_TOOL_TALK_SIMULATOR_H
#define APROTOCOL_TOOL_TALK_SIMULATOR_H

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/Output.h"
#include "talk/Scenario.h"
#include "talk/Steps.h"

namespace aptool {

namespace channel {
class Listener;
}

struct SimulatorSettings {
    std::string listen;
    bool allowRemote = false;
    long serve = 0;     // stop after this many hosts have left; 0: never
    bool once = false;  // serve one host, run the steps, end with their verdict
    // Each host's conversation is recorded: FILE for host 1, then FILE.2
    // (before an extension: s.log, s.2.log) and so on; empty: none.
    std::string record;
    std::string junit;  // with `once`: the JUnit report's file; empty: none
    std::size_t maxLine = 64 * 1024;
    std::size_t maxQueue = 1024 * 1024;
};

// Where host `number` is recorded when --record names `file`.
std::string RecordingPath(const std::string &file, long number);
// Throws ToolError (usage) when a recording of `file`, FILE.2, FILE.3 and
// so on, would overwrite one of `inputs`: before anything is opened for
// writing, since each of them is created (or truncated) as its host comes.
void RefuseRecordingOver(const std::string &file, const std::vector<output::Input> &inputs);

class Simulator {
public:
    Simulator(const SimulatorSettings &s, Scenario sc);
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Serves hosts until a signal stops it (or --serve, --once say so);
    // with `once`, writes the JUnit report (when asked for) and returns the
    // steps' verdict as an exit status.
    int Run();

private:
    struct Host;

    // With `once`, once the host has left: the steps' verdict, and their
    // report.
    int Verdict(bool interrupted, double began);
    void Announce() const;
    bool Streaming(const Host &h) const;
    void Send(Host &h, const std::string &text);
    void StartRecording(Host &h);
    void Recorded(Host &h, bool ok);
    void Produce(Host &h, double now);
    void Requests(Host &h);
    void Request(Host &h, const std::string &line);
    void Write(Host &h);
    void ReadFrom(Host &h, short revents);
    void Leave(Host &h, const std::string &why);
    void AcceptAll(const channel::Listener &listener);
    void TurnAway(int fd) const;

    const SimulatorSettings &settings_;
    Scenario scenario_;
    std::list<std::unique_ptr<Host>> hosts_;
    std::string listening_;
    long served_ = 0;
    long left_ = 0;
    std::optional<std::vector<StepOutcome>> report_;  // once: the host's steps
};

}  // namespace aptool

#endif
