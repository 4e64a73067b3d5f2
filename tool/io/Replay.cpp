#include "io/Replay.h"


#include <algorithm>
#include <cstdio>

#include "io/Capture.h"
#include "io/Compressed.h"

namespace aptool::replay {

Script Load(std::string name, std::string_view capture) {
    Script s;
    s.name = std::move(name);
    bool haveTime = false;
    double last = 0;     // the time of the record before, in or out
    double lastIn = 0;   // the time the gap of the next in record counts from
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
            s.texts.push_back({std::string(l.text), 0, false, number});
            break;
        case capture::Line::Kind::Timed: {
            if (haveTime && l.time < last) ++s.backwards;
            // an out record between two in records is only time passing
            if (!haveTime) lastIn = l.time;
            last = l.time;
            haveTime = true;
            if (l.dir == capture::Dir::Out) {
                ++s.outbound;
                break;
            }
            ++s.timed;
            s.texts.push_back({std::string(l.text), std::max(0.0, l.time - lastIn), true, number});
            lastIn = l.time;
            break;
        }
        }
    });
    if (!s.texts.empty()) s.texts.front().gap = 0;
    return s;
}

Script LoadFile(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return Load(slash == std::string::npos ? path : path.substr(slash + 1), compressed::ReadFile(path));
}

double Script::Duration(double rate) const {
    double d = 0;
    for (std::size_t i = 1; i < texts.size(); ++i) d += texts[i].timed ? texts[i].gap : 1.0 / rate;
    return d;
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
    if (backwards > 0)
        d += "; " + std::to_string(backwards) + " record" + (backwards == 1 ? "" : "s") +
             " earlier than the one before, sent without a pause";
    if (malformed > 0)
        d += "; " + std::to_string(malformed) + " malformed line" + (malformed == 1 ? "" : "s") +
             " not sent (line " + std::to_string(firstMalformed) + ": " + malformedWhy + ")";
    return d;
}

Sender::Sender(const Script &script, Pace pace) : script_(&script), pace_(pace) {}

void Sender::Start(double now) {
    pos_ = 0;
    due_ = now;
    wrapped_ = false;
}

double Sender::Gap(std::size_t i) const {
    if (pace_.speed <= 0) return 0;
    const Text &t = script_->texts[i];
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
