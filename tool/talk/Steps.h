// The steps of a scenario run for one host: sends, expects, expect_nones,
// sleeps and replays in file order, from the moment the host connects, each with
// its outcome for the log and the report.
#ifndef APROTOCOL_TOOL_STEPS_H
#define APROTOCOL_TOOL_STEPS_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/Replay.h"
#include "talk/Expect.h"
#include "talk/Scenario.h"

namespace aptool {

struct StepOutcome {
    enum class Verdict { Passed, Failed, NotRun };
    const Step *step = nullptr;
    Verdict verdict = Verdict::NotRun;
    double seconds = 0;   // how long it ran
    std::string message;  // why it failed, or was not run
};

class StepRun {
public:
    // `send` puts a text on the host's queue; `log` writes one line.
    StepRun(const std::vector<Step> &steps, std::function<void(const std::string &)> send,
            std::function<void(const std::string &)> log);

    // Runs what is due at `now`: a send goes at once and a replay's texts
    // as they are due, each only while `room()` says the host's queue has
    // room; a sleep or a check whose time is up ends.
    void Advance(double now, const std::function<bool()> &room);
    // A message from the host: `text`, a JSON object whose "Id" is `id`.
    void Received(int id, const std::string &text, double now);
    // The host has gone: the step running and those after it fail.
    void Stop(const std::string &why, double now);

    bool Done() const { return next_ >= steps_.size(); }
    // Whether every step passed.
    bool Passed() const;
    // When Advance has something to do next (0: at once), given whether the
    // host's queue has room; negative: nothing before a message comes.
    double Due(bool room) const;
    const std::vector<StepOutcome> &outcomes() const { return outcomes_; }
    // "3 steps: 1 passed, 1 failed, 1 not run" (not yet run counts as not run)
    std::string Summary() const;

private:
    void Start(double now);
    void Finish(StepOutcome::Verdict v, const std::string &message, double now);

    const std::vector<Step> &steps_;
    std::function<void(const std::string &)> send_, log_;
    std::vector<StepOutcome> outcomes_;
    std::size_t next_ = 0;      // the step running, or the next to start
    bool running_ = false;
    std::optional<replay::Sender> replay_;  // of the replay step running
    double started_ = 0;
    // The expects and expect_nones, with what came since the last expect
    // ended.
    expect::Engine checks_{""};
};

}  // namespace aptool

#endif
