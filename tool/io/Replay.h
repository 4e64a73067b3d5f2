// Sending a capture's inbound texts at the capture's own pace. A Script is
// what a capture gives to send: its `in` texts (timed records and untimed
// lines) in order, each with its gap to the one before; `out` records are
// what the head unit said and are never sent. A Sender paces one script for
// one peer inside a poll loop: it says when the next text is due and hands
// it over once it is.
//
//   replay::Script s = replay::LoadFile("drive.log");
//   replay::Sender send(s, {2, 10, false});  // speed, rate of untimed lines, loop
//   send.Start(clock::Monotonic());
//   ...  poll with send.Due() - now as the timeout, then
//   while (queue.Room()) { const std::string *t = send.Next(clock::Monotonic()); if (!t) break; queue.Push(*t); }
//
// A timed in record's gap is its time less that of the in record before it
// (out records between them are only time passing); an untimed line's gap
// is one period of `rate`. The gaps are scaled by 1 / speed; speed 0
// sends each text as soon as the caller takes it. When the caller falls
// behind by more than kLate (a peer that did not read), the rest of the
// script moves back by as much instead of coming in a burst; smaller delays
// (a busy machine's wake-ups) are made up, so they do not add up.
//
// A capture's clock may step: a record earlier than the one before (a clock
// set back), or later by more than kMaxGap (set forward, or two sessions in
// one file). Its own gap would be none or days, so the in record after a
// step is sent after the capture's usual gap instead: the median gap of its
// other in records, or one period of `rate` when it has none.
#ifndef APROTOCOL_TOOL_REPLAY_H
#define APROTOCOL_TOOL_REPLAY_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/LineReader.h"

namespace aptool::replay {

inline constexpr double kMaxGap = 3600;

struct Text {
    std::string text;
    double gap = 0;          // timed: seconds after the text before, at speed 1
    bool timed = false;      // untimed: the gap is the sender's period
    bool afterStep = false;  // the clock stepped since the text before: the usual gap
    long line = 0;           // in the capture
};

struct Script {
    std::string name;
    std::vector<Text> texts;
    long timed = 0;      // texts from timed records
    long outbound = 0;   // out records, not sent
    long steps = 0;      // times the capture's clock steps (back, or forward by more than kMaxGap)
    long firstStep = 0;  // the line of the first record after a step
    double firstStepBy = 0;  // and by how much its clock stepped (negative: back)
    double usualGap = -1;    // the median gap of the in records not after a step; -1: none
    long malformed = 0;  // lines that start with "(" and are no record: not sent
    long firstMalformed = 0;
    std::string malformedWhy;  // the first one's reason
    std::size_t maxLine = channel::kDefaultMaxLine;  // the longest line kept, in bytes
    long tooLong = 0;    // lines over maxLine: skipped, never kept
    long firstTooLong = 0;

    // Seconds from the first text to the last, at speed 1.
    double Duration(double rate) const;
    // The gap, at speed 1, of an in record after a step.
    double StepGap(double rate) const { return usualGap >= 0 ? usualGap : 1.0 / rate; }
    // "1 clock step (line 6: back by 0.3 s), the text after it sent after the
    // usual gap of 1 s"; empty when the clock never steps.
    std::string DescribeSteps(double rate) const;
    // What it holds, for a log line: "2151 texts, 471.8 s at speed 1; 486 out records not sent".
    std::string Describe(double rate, double speed) const;
};

// A line over the limit runs on for this many bytes at most: beyond, the
// input is no capture (a device such as /dev/zero, a binary file) and its
// reading stops rather than skip without end.
inline constexpr unsigned long long kMaxRunOn = 256ull << 20;

// The lines of a capture, as a text; a line longer than `maxLine` bytes is
// counted and skipped. Never throws for what the text holds.
Script Load(std::string name, std::string_view capture, std::size_t maxLine = channel::kDefaultMaxLine);
// The texts a replay holds at most, with what each costs beside its bytes:
// an endless input of short lines (a device, a pipe that never ends) stops
// there rather than take all the memory there is.
inline constexpr std::size_t kMaxHeld = std::size_t{512} << 20;

// Reads FILE line by line, decompressed as compressed::Source does, holding
// no line over `maxLine` (each is counted and skipped); throws ToolError
// (input) when it cannot, when a line runs on beyond kMaxRunOn, or when its
// texts come to more than `maxHeld` bytes.
Script LoadFile(const std::string &path, std::size_t maxLine = channel::kDefaultMaxLine,
                std::size_t maxHeld = kMaxHeld);

inline constexpr double kLate = 0.25;

// The speeds and rates a pace takes, in options and scenarios alike: beyond
// them a gap would outlast any run, or no time would be left between texts.
inline constexpr double kMinSpeed = 1e-3, kMaxSpeed = 1e3;
inline constexpr double kMinRate = 1e-3, kMaxRate = 1e5;
// The rate of untimed lines where nothing else sets it (a replay step).
inline constexpr double kDefaultRate = 10;
bool SpeedOk(double speed);  // 0 (as fast as the peer reads), or kMinSpeed to kMaxSpeed
bool RateOk(double rate);
// What they take, for the messages that refuse a value.
extern const char *const kSpeeds;  // "0 or a number from 0.001 to 1000"
extern const char *const kRates;   // "a number of lines per second from 0.001 to 100000"

struct Pace {
    double speed = 1;            // 2: twice as fast; 0: as fast as the caller takes them
    double rate = kDefaultRate;  // lines per second for untimed lines
    bool loop = false;           // start again after the last text
};

class Sender {
public:
    // The script must outlive the sender.
    Sender(const Script &script, Pace pace);
    // The first text is due at `now` (monotonic seconds).
    void Start(double now);
    // The next text when it is due at `now`, or nullptr; the pointer lives
    // as long as the script.
    const std::string *Next(double now);
    // When the next text is due; only meaningful while !Done().
    double Due() const { return due_; }
    bool Done() const { return pos_ >= script_->texts.size(); }
    // How many texts were handed over.
    std::size_t Sent() const { return sent_; }
    // Whether the last Next() ended a pass through the script (looping or not).
    bool Wrapped() const { return wrapped_; }

private:
    double Gap(std::size_t i) const;

    const Script *script_;
    Pace pace_;
    std::size_t pos_ = 0;
    std::size_t sent_ = 0;
    double due_ = 0;
    bool wrapped_ = false;
};

}  // namespace aptool::replay

#endif
