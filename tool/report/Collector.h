// What a capture shows, collected line by line from the text decoder: the
// counts per identifier, the charts' series, the track, the events and the
// silences of the streams.
#ifndef APROTOCOL_TOOL_REPORT_COLLECTOR_H
#define APROTOCOL_TOOL_REPORT_COLLECTOR_H

#include <string>

#include "decode/Decoded.h"
#include "report/Findings.h"
#include "text/ValueTree.h"

namespace aptool::report {

class Collector {
public:
    // `gap`: --gap, in seconds.
    explicit Collector(double gap);

    // Each line, as the decoder hands it over.
    void Take(const DecodedLine &l);
    // Once everything is read: the gaps.
    void Done();

    const Findings &findings() const { return f_; }

private:
    void Retime(double t);
    void Delivered(const DecodedLine &l, const Delivery &d);
    void Dropped(const DecodedLine &l);
    void AddEvent(const DecodedLine &l, int id, std::string what, const char *name, std::string values);
    void Add(Series &s, double v);
    void Guidance(const DecodedLine &l, const Delivery &d);
    void Satellites(Value info);

    Findings f_;
    double clock_ = 0;  // the latest time
    double x_ = 0;      // where the line being taken stands
    bool haveRoad_ = false;
    std::string road_;  // the last road's name
};

}  // namespace aptool::report

#endif
