// What the report finds in a capture: the data its collector gathers from
// the decoded lines and its page shows. No more than data and the
// catalogue's share the report knows (which messages are events, which
// streams may fall silent).
#ifndef APROTOCOL_TOOL_REPORT_FINDINGS_H
#define APROTOCOL_TOOL_REPORT_FINDINGS_H

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "decode/Streams.h"
#include "io/Capture.h"

namespace aptool::report {

struct Point {
    double x, v;
};

struct Series {
    Series(const char *l, bool onY2 = false) : label(l), y2(onY2) {}
    std::string label;
    bool y2;  // on the right-hand axis
    std::vector<Point> pts;
};

struct Chart {
    std::string id, title, y, y2;  // y, y2: the axes' units
    std::vector<Series> series;
    bool steps = false;
};

Chart MakeChart(const char *id, const char *title, const char *y, const char *y2, std::vector<Series> series);

// A row of the page's table of events: its texts cut to kEventText bytes.
struct Event {
    double x;     // on the charts' axis
    double t;     // its time as the capture wrote it (the first time for the lines before it)
    int file;     // in Findings::files
    long line;
    capture::Dir dir;
    int id;  // -1 for a drop
    std::string what, name, values, raw;
    bool cut;  // values or raw were longer
};
// What an event keeps of its values and its raw text, and how many events
// the page lists (the others are counted).
inline constexpr std::size_t kEventText = 600;
inline constexpr std::size_t kEventsListed = 5000;

// A clock step is a jump back, or forward by more than this, in seconds.
inline constexpr double kClockStep = 3600;

// Where a steady clock begins on the charts' axis: each capture's first
// time, each clock step, and a capture that overlaps the one before it, each
// placed right after what came before, so that neither a step nor an
// overlap is a silence or a span of years.
struct Stretch {
    double x;     // on the axis
    double t;     // the time written there
    int file;
    long line;
    bool step;    // a clock step within the capture
    double from;  // a step's time before it
};

struct IdCounts {
    long read = 0, delivered = 0, dropped = 0;
};

struct Gap {
    const char *stream;
    double begin, length;  // begin: on the axis
};


// The discrete events of a drive: the messages that change what the
// navigation does rather than stream its state. NULL for the others.
const char *EventOf(int id);

struct Findings {
    double gap = 3;  // --gap: the shortest silence that is a gap, in seconds
    long lines = 0;  // every line of the captures, blank and comment ones too
    bool timed = false, haveTime = false;
    double first = 0, last = 0;  // the earliest and latest times
    double firstX = 0, lastX = 0;  // where the first and the last timed lines stand on the axis
    std::vector<std::string> files;  // each capture once, in time order
    std::vector<Stretch> stretches;  // in their order on the axis
    std::vector<double> inX, outX;  // where each text of a direction stands
    std::map<std::pair<capture::Dir, int>, IdCounts> perId;
    Chart speed, route, sats;
    std::vector<Point> track;  // x longitude, v latitude
    std::vector<Event> events;  // the first kEventsListed
    long eventsSeen = 0;        // every one
    std::vector<double> heardAt[kStreamCount];
    double usual[kStreamCount] = {};      // median interval, 0 when not known
    double threshold[kStreamCount] = {};  // silences longer than this are gaps
    std::vector<Gap> gaps;
};

// The time written at `x` of the axis.
double TimeAt(const Findings &f, double x);

}  // namespace aptool::report

#endif
