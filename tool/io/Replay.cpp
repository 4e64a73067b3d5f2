/*
 * Turns a capture into a Script, its texts with the gaps between them, and hands the texts out
 * again when they are due. Load, from memory, and LoadFile, from a file, both pass numbered lines
 * to a Loader, whose Finish gives up the Script. A Sender then walks the Script against the
 * caller's clock: Start sets the first due time, and each Next gives at most one text and works
 * out when the following one is due. The Sender holds a pointer to the Script, which has to
 * outlive it.
 */
#include "io/Replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/Capture.h"
#include "io/Compressed.h"
#include "text/Error.h"

namespace aptool::replay {

namespace {

// A script put together line by line, as a capture is read.
class Loader {
public:
    // `path`: the file as its errors name it
    Loader(std::string name, std::size_t maxLine, std::size_t maxHeld = kMaxHeld, std::string path = {})
        : maxHeld_(maxHeld), path_(path.empty() ? name : std::move(path)) {
        s_.name = std::move(name);
        s_.maxLine = maxLine;
    }

    // Only a line that became a text adds to `held_`, by its bytes plus the size of a Text; out
    // records and malformed lines cost nothing. The limit is tested after the text is stored, so
    // it is passed by one text at most before the throw.
    void Add(std::string_view line, long number) {
        const std::size_t before = s_.texts.size();
        Take(line, number);
        if (s_.texts.size() == before) return;
        held_ += s_.texts.back().text.size() + sizeof(Text);
        if (held_ > maxHeld_)
            throw ToolError(kInput, path_ + ": line " + std::to_string(number) + " makes the texts to replay more than " +
                                        (maxHeld_ >= (1u << 20) ? std::to_string(maxHeld_ >> 20) + " MiB"
                                                                : std::to_string(maxHeld_) + " bytes") +
                                        ": too many to hold (replay a part of it)");
    }
    void TooLong(long number) {
        if (s_.tooLong++ == 0) s_.firstTooLong = number;
    }
    Script Finish() {
        // Nothing is sent before the first text, so it has nothing to wait for. Its gap can be
        // above 0 until here: an out record at 10.0 and then the first in record at 10.5 give 0.5.
        if (!s_.texts.empty()) {
            s_.texts.front().gap = 0;
            s_.texts.front().afterStep = false;
        }
        if (!gaps_.empty()) {
            // The median, so that one long pause does not stretch the usual gap: 0.1, 0.2, 0.4 and
            // 5.0 give (0.2 + 0.4) / 2 = 0.3. With no gaps `usualGap` keeps its initial value.
            std::sort(gaps_.begin(), gaps_.end());
            const std::size_t n = gaps_.size();
            s_.usualGap = n % 2 ? gaps_[n / 2] : (gaps_[n / 2 - 1] + gaps_[n / 2]) / 2;
        }
        // Moves the script out, so the Loader is spent after this call.
        return std::move(s_);
    }

private:
    void Take(std::string_view line, long number) {
        const capture::Line l = capture::Parse(line);
        switch (l.kind) {
        case capture::Line::Kind::Skip:
            break;
        case capture::Line::Kind::Malformed:
            if (s_.malformed++ == 0) {
                s_.firstMalformed = number;
                s_.malformedWhy = l.why;
            }
            break;
        case capture::Line::Kind::Untimed:
            // The gap of 0 is not used for pacing: with `timed` false, Duration and Gap take one
            // period of the rate instead.
            s_.texts.push_back({std::string(l.text), 0, false, false, number});
            break;
        case capture::Line::Kind::Timed:
            AddTimed(l, number);
            break;
        }
    }

    // Steps are judged against the record before, in or out, but a gap is measured from the in
    // record before. In at 1.0, out at 1.5 and in at 2.0 give the last text a gap of 1.0, not 0.5.
    void AddTimed(const capture::Line &l, long number) {
        if (haveTime_ && (l.time < last_ || l.time - last_ > kMaxGap)) {
            if (s_.steps++ == 0) {
                s_.firstStep = number;
                s_.firstStepBy = l.time - last_;
            }
            // Stays set over out records, so a step seen at one of them still marks the next text.
            stepped_ = true;
        }
        // an out record between two in records is only time passing
        if (!haveTime_) lastIn_ = l.time;
        last_ = l.time;
        haveTime_ = true;
        if (l.dir == capture::Dir::Out) {
            ++s_.outbound;
            return;
        }
        ++s_.timed;
        const bool first = s_.texts.empty();
        // Across a step the difference of the two times means nothing, so the gap is 0 and
        // `afterStep` has the sender use StepGap. It is also left out of `gaps_`, where it would
        // skew the median.
        s_.texts.push_back({std::string(l.text), stepped_ ? 0 : l.time - lastIn_, true, stepped_ && !first, number});
        if (!stepped_ && !first) gaps_.push_back(l.time - lastIn_);
        stepped_ = false;
        lastIn_ = l.time;
    }

    Script s_;
    std::size_t maxHeld_;
    std::size_t held_ = 0;  // what the texts cost so far
    std::string path_;
    bool haveTime_ = false;
    bool stepped_ = false;  // since the last in record
    double last_ = 0;       // the time of the record before, in or out
    double lastIn_ = 0;     // the time the gap of the next in record counts from
    std::vector<double> gaps_;  // of the in records not after a step, for the usual gap
};

std::string BaseName(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Script Load(std::string name, std::string_view capture, std::size_t maxLine) {
    Loader load(std::move(name), maxLine);
    capture::ForEachLine(capture, [&](std::string_view line, long number) {
        // the line reader's measure: a CR before the newline does not count
        const std::size_t size = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
        if (size > maxLine)
            load.TooLong(number);
        else
            load.Add(line, number);
    });
    return load.Finish();
}

Script LoadFile(const std::string &path, std::size_t maxLine, std::size_t maxHeld) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ToolError(kInput, "cannot read " + path + ": " + std::strerror(errno));
    // Closes the descriptor on each way out, the throws below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    compressed::Source src(fd, path);
    channel::LineReader in(maxLine);
    Loader load(BaseName(path), maxLine, maxHeld, path);
    long number = 0;
    unsigned long long runOn = 0;  // bytes read since a line last ended or went over the limit
    bool over = false;             // and it went over: the line being read is `number`
    std::string line;
    // the lines the reader has whole; false when it has none
    const auto take = [&] {
        const channel::LineReader::Got got = in.Next(line);
        if (got == channel::LineReader::Got::None) return false;
        runOn = 0;
        over = got == channel::LineReader::Got::TooLong;
        if (over)
            load.TooLong(++number);
        else
            load.Add(line, ++number);
        return true;
    };
    for (;;) {
        const ssize_t n = src.Read(in);
        // Copied at once, since later calls may change errno.
        const int error = errno;
        if (n == 0) break;
        if (n < 0 && error != EAGAIN)
            throw ToolError(kInput, "cannot read " + path + ": " + std::strerror(error));
        if (n > 0) runOn += static_cast<unsigned long long>(n);
        // Takes each whole line before the next read; lines left in the reader would fill its
        // buffer, and Read would then fail with ENOBUFS. After EAGAIN this finds nothing new and
        // the loop reads again.
        while (take()) {
        }
        // The line reader throws away an over-long line for as long as it lasts, so without this
        // stop a stream with no newline would be read to its end.
        if (runOn > kMaxRunOn)
            throw ToolError(kInput, path + ": line " + std::to_string(over ? number : number + 1) + " runs on for more than " +
                                        std::to_string(kMaxRunOn >> 20) + " MiB without a newline: no capture");
    }
    while (take()) {
    }
    // a last line without its newline
    if (in.Rest(line) == channel::LineReader::Got::Line) load.Add(line, ++number);
    return load.Finish();
}

// The seconds from the first text to the last at speed 1; callers divide by the speed. Counting
// starts at the second text: 11 untimed texts at 10 a second have 10 gaps of 0.1 s, 1 s in all.
// The choice of gap has to match Sender::Gap, or the time told is not the time taken.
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
        // Speed scales the rate of an untimed script: 10 a second at speed 2 reads "at 20 Hz". The
        // 1 only fills the buffer for speed 0, when it is not used.
        std::snprintf(buf, sizeof buf, " at %g Hz", rate * (speed > 0 ? speed : 1));
        d += speed == 0 ? " as fast as they are read" : buf;
    } else if (speed == 0) {
        // Speed 0 has to be caught before the branch below, which divides by it.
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
    if (tooLong > 0)
        d += "; " + std::to_string(tooLong) + " line" + (tooLong == 1 ? "" : "s") + " over " + std::to_string(maxLine) +
             " bytes not sent (line " + std::to_string(firstTooLong) + ")";
    return d;
}

const char *const kSpeeds = "0 or a number from 0.001 to 1000";
const char *const kRates = "a number of lines per second from 0.001 to 100000";

// 0 lies outside the range and is let in by itself, as the speed that does not wait. A NaN fails
// each comparison and is refused.
bool SpeedOk(double speed) { return speed == 0 || (speed >= kMinSpeed && speed <= kMaxSpeed); }
bool RateOk(double rate) { return rate >= kMinRate && rate <= kMaxRate; }

Sender::Sender(const Script &script, Pace pace) : script_(&script), pace_(pace) {}

// Makes the first text due at once. `sent_` is left as it is, so the count runs on over a restart.
void Sender::Start(double now) {
    pos_ = 0;
    due_ = now;
    wrapped_ = false;
}

// The seconds to wait before text `i`, shortened by the speed: a gap of 0.5 at speed 2 is 0.25.
double Sender::Gap(std::size_t i) const {
    if (pace_.speed <= 0) return 0;
    const Text &t = script_->texts[i];
    if (t.afterStep) return script_->StepGap(pace_.rate) / pace_.speed;
    return (t.timed ? t.gap : 1.0 / pace_.rate) / pace_.speed;
}

// Null means nothing is due yet or the script is done. The pointer is into the script's own texts,
// not a copy.
const std::string *Sender::Next(double now) {
    wrapped_ = false;
    if (Done() || (pace_.speed > 0 && due_ > now)) return nullptr;
    const std::string *text = &script_->texts[pos_].text;
    ++sent_;
    // made up when a little late; moved back when stalled
    const double base = now - due_ > kLate ? now : due_;
    // `wrapped_` is true only after the call that gave the last text; the next call clears it.
    // Without looping, `pos_` stays one past the end.
    if (++pos_ == script_->texts.size()) {
        wrapped_ = true;
        if (!pace_.loop) return text;
        pos_ = 0;
        // an untimed script keeps its period over the seam; a timed one
        // starts again at once
        due_ = base + (script_->texts[0].timed || pace_.speed <= 0 ? 0 : 1.0 / pace_.rate / pace_.speed);
        return text;
    }
    // Counting from the due time keeps small delays from adding up: a text due at 10.0 and sent
    // slightly late, within kLate, still puts one with a gap of 0.1 at 10.1. Beyond kLate it
    // counts from now, so a stall is not followed by a burst.
    due_ = base + Gap(pos_);
    return text;
}

}  // namespace aptool::replay
