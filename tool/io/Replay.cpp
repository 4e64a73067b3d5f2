#include "io/Replay.h"


#include <algorithm>
#include <cstdio>
#include <vector>

#include "io/Capture.h"
#include "io/Compressed.h"

namespace aptool::replay {

Script Load(std::string name, std::string_view capture) {
    Script s;
    s.name = std::move(name);
    bool haveTime = false;
    bool stepped = false;  // since the last in record
    double last = 0;       // the time of the record before, in or out
    double lastIn = 0;     // the time the gap of the next in record counts from
    std::vector<double> gaps;  // of the in records not after a step, for the usual gap
    capture::ForEachLine(capture, [&](std::string_view line, long number) {
        const capture::Line l = capture::Parse(line);
        switch (l.kind) {
        case capture::Line::Kind::Skip:
            break;
        case capture::Line::Kind::Malformed:
            if (s.malformed++ == 0) {
                s.firstMalformed = number;
                s.malformedWhy = l.why;
            }
            break;
        case capture::Line::Kind::Untimed:
            s.texts.push_back({std::string(l.text), 0, false, false, number});
            break;
        case capture::Line::Kind::Timed: {
            if (haveTime && (l.time < last || l.time - last > kMaxGap)) {
                if (s.steps++ == 0) {
                    s.firstStep = number;
                    s.firstStepBy = l.time - last;
                }
                stepped = true;
            }
            // an out record between two in records is only time passing
            if (!haveTime) lastIn = l.time;
            last = l.time;
            haveTime = true;
            if (l.dir == capture::Dir::Out) {
                ++s.outbound;
                break;
            }
            ++s.timed;
            const bool first = s.texts.empty();
            s.texts.push_back({std::string(l.text), stepped ? 0 : l.time - lastIn, true, stepped && !first, number});
            if (!stepped && !first) gaps.push_back(l.time - lastIn);
            stepped = false;
            lastIn = l.time;
            break;
        }
        }
    });
    if (!s.texts.empty()) {
        s.texts.front().gap = 0;
        s.texts.front().afterStep = false;
    }
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        const std::size_t n = gaps.size();
        s.usualGap = n % 2 ? gaps[n / 2] : (gaps[n / 2 - 1] + gaps[n / 2]) / 2;
    }
    return s;
}

Script LoadFile(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return Load(slash == std::string::npos ? path : path.substr(slash + 1), compressed::ReadFile(path));
}

double Script::Duration(double rate) const {
    double d = 0;
    for (std::size_t i = 1; i < texts.size(); ++i)
        d += texts[i].afterStep ? StepGap(rate) : texts[i].timed ? texts[i].gap : 1.0 / rate;
    return d;
}

std::string Script::DescribeSteps(double rate) const {
    if (steps == 0) return std::string();
    char buf[200];
    std::snprintf(buf, sizeof buf, "%ld clock step%s (line %ld: %s by %.6g s), the text after %s sent after %s %.6g s",
                  steps, steps == 1 ? "" : "s", firstStep, firstStepBy < 0 ? "back" : "forward",
                  firstStepBy < 0 ? -firstStepBy : firstStepBy, steps == 1 ? "it" : "each",
                  usualGap >= 0 ? "the usual gap of" : "one period,", StepGap(rate));
    return buf;
}

std::string Script::Describe(double rate, double speed) const {
    char buf[160];
    std::string d = std::to_string(texts.size()) + " text" + (texts.size() == 1 ? "" : "s");
    if (timed == 0) {
        std::snprintf(buf, sizeof buf, " at %g Hz", rate * (speed > 0 ? speed : 1));
        d += speed == 0 ? " as fast as they are read" : buf;
    } else if (speed == 0) {
        d += ", as fast as they are read";
    } else {
        std::snprintf(buf, sizeof buf, ", %.1f s at speed %g", Duration(rate) / speed, speed);
        d += buf;
    }
    if (outbound > 0) d += "; " + std::to_string(outbound) + " out record" + (outbound == 1 ? "" : "s") + " not sent";
    if (steps > 0) d += "; " + DescribeSteps(rate);
    if (malformed > 0)
        d += "; " + std::to_string(malformed) + " malformed line" + (malformed == 1 ? "" : "s") +
             " not sent (line " + std::to_string(firstMalformed) + ": " + malformedWhy + ")";
    return d;
}

const char *const kSpeeds = "0 or a number from 0.001 to 1000";
const char *const kRates = "a number of lines per second from 0.001 to 100000";

bool SpeedOk(double speed) { return speed == 0 || (speed >= kMinSpeed && speed <= kMaxSpeed); }
bool RateOk(double rate) { return rate >= kMinRate && rate <= kMaxRate; }

Sender::Sender(const Script &script, Pace pace) : script_(&script), pace_(pace) {}

void Sender::Start(double now) {
    pos_ = 0;
    due_ = now;
    wrapped_ = false;
}

double Sender::Gap(std::size_t i) const {
    if (pace_.speed <= 0) return 0;
    const Text &t = script_->texts[i];
    if (t.afterStep) return script_->StepGap(pace_.rate) / pace_.speed;
    return (t.timed ? t.gap : 1.0 / pace_.rate) / pace_.speed;
}

const std::string *Sender::Next(double now) {
    wrapped_ = false;
    if (Done() || (pace_.speed > 0 && due_ > now)) return nullptr;
    const std::string *text = &script_->texts[pos_].text;
    ++sent_;
    // made up when a little late; moved back when stalled
    const double base = now - due_ > kLate ? now : due_;
    if (++pos_ == script_->texts.size()) {
        wrapped_ = true;
        if (!pace_.loop) return text;
        pos_ = 0;
        // an untimed script keeps its period over the seam; a timed one
        // starts again at once
        due_ = base + (script_->texts[0].timed || pace_.speed <= 0 ? 0 : 1.0 / pace_.rate / pace_.speed);
        return text;
    }
    due_ = base + Gap(pos_);
    return text;
}

}  // namespace aptool::replay
