// What a capture shows, collected line by line from the text decoder: the
// counts per identifier, the charts' series, the track, the events and the
// silences of the streams. Each capture is collected apart on its own
// clock's axis and laid out in time order once all are read, whatever the
// order they were given in.
#ifndef APROTOCOL_TOOL_REPORT_COLLECTOR_H
#define APROTOCOL_TOOL_REPORT_COLLECTOR_H

#include <string>
#include <string_view>
#include <vector>

#include "decode/Decoded.h"
#include "report/Findings.h"
#include "report/Part.h"
#include "text/ValueTree.h"

namespace aptool::report {

class Collector {
public:
    // `gap`: --gap, in seconds.
    explicit Collector(double gap);

    // Each line, as the decoder hands it over.
    void Take(const DecodedLine &l);
    // Once everything is read: the captures in time order, the gaps.
    void Done();

    // What it has read, before Done(), as bytes for another process's
    // collector (Part.h); and such bytes taken as read by this one, after
    // what it read itself: how report -j gathers the captures that
    // processes of their own read. False, taking nothing, for bytes that
    // are not such.
    std::string Saved() const { return SaveParts(f_, parts_); }
    bool Add(std::string_view saved);

    const Findings &findings() const { return f_; }

private:
    void Clock(Part &p, const DecodedLine &l);
    void Retime(double t);
    void LayOut(Part &p, double &end, long &lines);
    void Gaps(const std::vector<std::pair<double, double>> (&silences)[kStreamCount]);
    void Delivered(const DecodedLine &l, const Delivery &d);
    void Dropped(const DecodedLine &l);
    void AddEvent(const DecodedLine &l, int id, std::string what, const char *name, std::string values);
    void Add(Series &s, double v);
    void Guidance(const DecodedLine &l, const Delivery &d);
    void Satellites(Value info);

    Findings f_;
    std::vector<Part> parts_;
    Part *p_ = nullptr;  // the capture being read
    double x_ = 0;       // where the line being taken stands
};

}  // namespace aptool::report

#endif
