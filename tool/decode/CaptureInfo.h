// What `info` says of one capture, gathered from the text decoder's events
// while the decoder's own Tally keeps the counts: lines, messages each way,
// the span of its times and where its clock steps, texts per identifier and
// direction, the longest silence of each stream. The delivered and dropped
// figures are the Tally's, so that they are decode's.
#ifndef APROTOCOL_TOOL_DECODE_CAPTUREINFO_H
#define APROTOCOL_TOOL_DECODE_CAPTUREINFO_H

#include <map>
#include <vector>

#include "decode/Decoded.h"
#include "decode/Streams.h"
#include "decode/Tally.h"

namespace aptool {

// A time that goes back, or forward by more than this, is a step of the
// capture's clock rather than time passing.
inline constexpr double kClockLeap = 3600;

struct CaptureFacts {
    long lines = 0;                         // every line, blank and comment ones too
    long in = 0, out = 0, undirected = 0;   // messages read, by direction
    bool timed = false;                     // a timed record was read
    double first = 0, last = 0;             // the earliest and latest times
    struct Step {
        long line;
        double from, to;
    };
    long steps = 0;
    std::vector<Step> firstSteps;           // the first kStepsKept of them
    static constexpr std::size_t kStepsKept = 20;
    std::map<int, long> ids[2];             // texts read per identifier, by capture::Dir
    struct Silence {
        long texts = 0;                     // deliveries of the stream, timed ones
        double longest = 0, after = 0;      // seconds, and the time it began; texts < 2: none
    };
    Silence silences[kStreamCount];
    Tally::Counts counts;                   // the decoder's, once the capture is read
};

class CaptureInfo {
public:
    // Each line, as the decoder hands it over.
    void Take(const DecodedLine &l);
    // Once the capture is read: the decoder's counts.
    void Done(const Tally::Counts &counts) { f_.counts = counts; }
    const CaptureFacts &facts() const { return f_; }

private:
    void Timed(const DecodedLine &l);

    CaptureFacts f_;
    double previous_ = 0;                   // the last timed line's time
    double heard_[kStreamCount] = {};       // when each stream was last delivered
};

}  // namespace aptool

#endif
