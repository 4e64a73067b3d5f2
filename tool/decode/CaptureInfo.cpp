/*
 * Gathers the facts of one capture as its lines come in: Take counts each line and passes the
 * timed ones to Timed, which widens the time span, finds clock steps and measures the silences
 * between deliveries.
 */
#include "decode/CaptureInfo.h"

#include <algorithm>

namespace aptool {

void CaptureInfo::Take(const DecodedLine &l) {
    ++f_.lines;
    if (l.kind == DecodedLine::Kind::Skipped) return;
    if (l.undirected)
        ++f_.undirected;
    else
        ++(l.dir == capture::Dir::In ? f_.in : f_.out);
    if (l.id != 0 && !l.undirected) ++f_.ids[static_cast<int>(l.dir)][l.id];
    if (l.Timed()) Timed(l);
}

void CaptureInfo::Timed(const DecodedLine &l) {
    const double t = l.time;
    if (!f_.timed) {
        f_.timed = true;
        f_.first = f_.last = t;
    } else {
        // Measured from the timed line just before, not from the latest time: 100, 50, 60 make one
        // step, at 50.
        if (t < previous_ || t - previous_ > kClockLeap) {
            if (f_.firstSteps.size() < CaptureFacts::kStepsKept) f_.firstSteps.push_back({l.line, previous_, t});
            ++f_.steps;
        }
        f_.first = std::min(f_.first, t);
        f_.last = std::max(f_.last, t);
    }
    previous_ = t;
    // a stream is heard when one of its texts reaches a callback, as the report counts it
    const std::size_t s = StreamOf(l.id);
    if (s == kStreamCount || l.dir != capture::Dir::In || l.kind != DecodedLine::Kind::Delivered) return;
    CaptureFacts::Silence &silence = f_.silences[s];
    // Deliveries at 10, 12 and 20 leave longest at 8 and after at 12; of equal silences the
    // earlier stays.
    if (silence.texts++ > 0 && t - heard_[s] > silence.longest) {
        silence.longest = t - heard_[s];
        silence.after = heard_[s];
    }
    heard_[s] = t;
}

}  // namespace aptool
