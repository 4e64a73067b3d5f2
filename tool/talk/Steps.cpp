#include "talk/Steps.h"

#include <cstdio>

#include "text/Colour.h"
#include "text/OutputLine.h"

namespace aptool {

namespace {

std::string Seconds(double s) { return Fixed(s, 2) + " s"; }

// What an expect or expect_none step checks; `by` names the step.
expect::Check CheckOf(const Step &s, std::string by) {
    expect::Check c;
    c.by = std::move(by);
    c.ids = s.ids;
    c.what = s.what;
    c.none = s.kind == Step::Kind::ExpectNone;
    if (s.where) {
        json_object_object_foreach(s.where.get(), key, want) {
            c.conditions.push_back(expect::Condition::Member(key, want));
        }
    }
    return c;
}

}  // namespace

StepRun::StepRun(const std::vector<Step> &steps, std::function<void(const std::string &)> send,
                 std::function<void(const std::string &)> log)
    : steps_(steps), send_(std::move(send)), log_(std::move(log)), outcomes_(steps.size()) {
    for (std::size_t i = 0; i < steps.size(); ++i) outcomes_[i].step = &steps[i];
}

void StepRun::Start(double now) {
    const Step &s = steps_[next_];
    running_ = true;
    started_ = now;
    switch (s.kind) {
        case Step::Kind::Send:
            for (const std::string &t : Scenario::Texts(s.send, nullptr)) send_(t);
            Finish(StepOutcome::Verdict::Passed, "", now);
            return;
        case Step::Kind::Expect:
        case Step::Kind::ExpectNone:
            if (checks_.Begin(CheckOf(s, "step " + std::to_string(next_ + 1) + " (line " + std::to_string(s.line) + ")"),
                              now) == expect::Engine::Verdict::Passed)
                Finish(StepOutcome::Verdict::Passed, "", now);
            return;
        case Step::Kind::Replay:
            replay_.emplace(s.script, replay::Pace{s.speed, replay::kDefaultRate, false});
            replay_->Start(now);
            return;
        case Step::Kind::Sleep: return;
    }
}

void StepRun::Finish(StepOutcome::Verdict v, const std::string &message, double now) {
    StepOutcome &o = outcomes_[next_];
    o.verdict = v;
    o.seconds = now - started_;
    o.message = message;
    const Step &s = steps_[next_];
    std::string line = "step " + std::to_string(next_ + 1) + " (line " + std::to_string(s.line) + ") " + s.name + ": ";
    if (v == StepOutcome::Verdict::Passed)
        line += s.kind == Step::Kind::Send ? std::string("passed") : "passed after " + Seconds(o.seconds);
    else
        line += "failed after " + Seconds(o.seconds) + ": " + message;
    log_(v == StepOutcome::Verdict::Passed ? line : Painted(stderr, Paint::Failure, line));
    running_ = false;
    replay_.reset();
    ++next_;
    if (Done()) log_("steps through: " + Summary());
}

void StepRun::Advance(double now, const std::function<bool()> &room) {
    while (next_ < steps_.size()) {
        const Step &s = steps_[next_];
        if (!running_) {
            if (s.kind == Step::Kind::Send && !room()) return;
            Start(now);
            continue;
        }
        if (s.kind == Step::Kind::Replay) {
            while (room()) {
                const std::string *t = replay_->Next(now);
                if (t == nullptr) break;
                send_(*t);
            }
            if (!replay_->Done()) return;
            Finish(StepOutcome::Verdict::Passed, "", now);
            continue;
        }
        const double length = s.kind == Step::Kind::Sleep ? s.seconds : s.within;
        if (now < started_ + length) return;
        const std::string came = checks_.End();
        if (s.kind != Step::Kind::Expect) {
            Finish(StepOutcome::Verdict::Passed, "", now);
            continue;
        }
        Finish(StepOutcome::Verdict::Failed, "nothing matched in " + Seconds(length) + "; " + came, now);
    }
}

void StepRun::Received(int id, const std::string &text, double now) {
    switch (checks_.Offer({0, id, text}, now)) {
        case expect::Engine::Verdict::Open: return;
        case expect::Engine::Verdict::Passed: Finish(StepOutcome::Verdict::Passed, "", now); return;
        case expect::Engine::Verdict::Failed: Finish(StepOutcome::Verdict::Failed, checks_.Failure(), now); return;
    }
}

void StepRun::Stop(const std::string &why, double now) {
    if (Done()) return;
    checks_.End();
    if (running_) Finish(StepOutcome::Verdict::Failed, "cut short: " + why, now);
    if (Done()) return;
    for (; next_ < steps_.size(); ++next_) {
        const Step &s = steps_[next_];
        outcomes_[next_].verdict = StepOutcome::Verdict::NotRun;
        outcomes_[next_].message = "not run: " + why;
        log_("step " + std::to_string(next_ + 1) + " (line " + std::to_string(s.line) + ") " + s.name + ": " +
             outcomes_[next_].message);
    }
    log_("steps through: " + Summary());
}

double StepRun::Due(bool room) const {
    if (Done()) return -1;
    const Step &s = steps_[next_];
    if (!running_) return room ? 0 : -1;  // a send or a replay to start
    if (s.kind == Step::Kind::Replay) return room ? replay_->Due() : -1;
    return started_ + (s.kind == Step::Kind::Sleep ? s.seconds : s.within);
}

bool StepRun::Passed() const {
    for (const StepOutcome &o : outcomes_)
        if (o.verdict != StepOutcome::Verdict::Passed) return false;
    return true;
}

std::string StepRun::Summary() const {
    long passed = 0, failed = 0, notRun = 0;
    for (const StepOutcome &o : outcomes_) {
        if (o.verdict == StepOutcome::Verdict::Passed) ++passed;
        if (o.verdict == StepOutcome::Verdict::Failed) ++failed;
        if (o.verdict == StepOutcome::Verdict::NotRun) ++notRun;
    }
    std::string s = std::to_string(outcomes_.size()) + " step" + (outcomes_.size() == 1 ? "" : "s") + ": " +
                    std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
    if (notRun) s += ", " + std::to_string(notRun) + " not run";
    return s;
}

}  // namespace aptool
