#include "talk/Steps.h"


#include <algorithm>
#include <cstdio>
#include <cstring>

#include "text/Colour.h"
#include "text/Escape.h"
#include "text/OutputLine.h"

namespace aptool {

namespace {

// Messages kept for an expect that begins after they came.
constexpr std::size_t kMaxBacklog = 256;
// Of an expect that fails: the closest messages shown, and the other
// identifiers named, at most.
constexpr std::size_t kMaxMisses = 3;
constexpr std::size_t kMaxOtherIds = 12;

std::string Seconds(double s) { return Fixed(s, 2) + " s"; }

std::string Times(long n) { return n == 1 ? "1 time" : std::to_string(n) + " times"; }

}  // namespace

StepRun::StepRun(const std::vector<Step> &steps, std::function<void(const std::string &)> send,
                 std::function<void(const std::string &)> log)
    : steps_(steps), send_(std::move(send)), log_(std::move(log)), outcomes_(steps.size()) {
    for (std::size_t i = 0; i < steps.size(); ++i) outcomes_[i].step = &steps[i];
}

bool StepRun::Names(int id) const {
    const std::vector<int> &ids = steps_[next_].ids;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void StepRun::Start(double now) {
    const Step &s = steps_[next_];
    running_ = true;
    started_ = now;
    closest_.clear();
    misses_ = 0;
    came_.clear();
    switch (s.kind) {
        case Step::Kind::Send:
            for (const std::string &t : Scenario::Texts(s.send, nullptr)) send_(t);
            Finish(StepOutcome::Verdict::Passed, "", now);
            return;
        case Step::Kind::Expect:
            // what came since the last expect counts, the oldest first
            for (std::size_t i = 0; i < backlog_.size(); ++i) {
                Seen &m = backlog_[i];
                if (!Names(m.id)) {
                    if (came_.count(m.id) || came_.size() < kMaxOtherIds) ++came_[m.id];
                    continue;
                }
                if (Matches(m.message.get(), m.id)) {
                    backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    Finish(StepOutcome::Verdict::Passed, "", now);
                    return;
                }
            }
            backlog_.clear();
            return;
        case Step::Kind::Replay:
            replay_.emplace(s.script, replay::Pace{s.speed, 10, false});
            replay_->Start(now);
            return;
        case Step::Kind::ExpectNone:
        case Step::Kind::Sleep: return;
    }
}

bool StepRun::Matches(json_object *m, int id) {
    const Step &s = steps_[next_];
    if (!s.where) return true;
    std::size_t count = 0;
    std::string text = std::to_string(id);
    json_object_object_foreach(s.where.get(), key, want) {
        json_object *got = nullptr;
        if (!json_object_object_get_ex(m, key, &got)) {
            text += std::string(" ") + key + " absent";
        } else if (!JsonEqual(got, want)) {
            text += std::string(" ") + key + "=" + Printable(JsonText(got), 80) + " (not " + JsonText(want) + ")";
        } else {
            continue;
        }
        ++count;
    }
    if (count == 0) return true;
    ++misses_;
    closest_.push_back({count, std::move(text)});
    std::stable_sort(closest_.begin(), closest_.end(), [](const Miss &a, const Miss &b) { return a.count < b.count; });
    if (closest_.size() > kMaxMisses) closest_.pop_back();
    return false;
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
        if (s.kind != Step::Kind::Expect) {
            Finish(StepOutcome::Verdict::Passed, "", now);
            continue;
        }
        std::string why = "nothing matched in " + Seconds(length) + "; ";
        if (misses_ == 0) {
            std::string others;
            for (const auto &[id, n] : came_)
                others += (others.empty() ? "" : ", ") + std::to_string(id) + (n == 1 ? "" : " (" + Times(n) + ")");
            why += "no " + s.what + " came" + (others.empty() ? std::string(", nor anything else") : "; what came: " + others);
        } else {
            why += s.what + " came " + Times(misses_) + ", never so; the closest:";
            for (std::size_t i = 0; i < closest_.size(); ++i) why += (i ? "; " : " ") + closest_[i].text;
        }
        Finish(StepOutcome::Verdict::Failed, why, now);
    }
}

void StepRun::Received(json_object *message, int id, double now) {
    if (running_) {
        const Step &s = steps_[next_];
        if (s.kind == Step::Kind::Expect) {
            if (Names(id) && Matches(message, id)) {
                Finish(StepOutcome::Verdict::Passed, "", now);
            } else if (!Names(id) && (came_.count(id) || came_.size() < kMaxOtherIds)) {
                ++came_[id];
            }
            // before its match or its end: no later expect looks at it
            return;
        }
        if (s.kind == Step::Kind::ExpectNone && Names(id)) {
            Finish(StepOutcome::Verdict::Failed,
                   std::to_string(id) + " came after " + Seconds(now - started_) + ": " +
                       Printable(JsonText(message)),
                   now);
            return;
        }
    }
    backlog_.push_back({JsonPtr(json_object_get(message)), id});
    if (backlog_.size() > kMaxBacklog) backlog_.pop_front();
}

void StepRun::Stop(const std::string &why, double now) {
    if (Done()) return;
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
