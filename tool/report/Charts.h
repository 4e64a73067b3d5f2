// The page's charts: each one's element and its rows in the page's data,
// the link's messages per second, the track on a plain plane.
#ifndef APROTOCOL_TOOL_REPORT_CHARTS_H
#define APROTOCOL_TOOL_REPORT_CHARTS_H

#include <string>

#include "report/Findings.h"

namespace aptool::report {

// Messages per second of each direction (per bin of lines, untimed).
Chart LinkChart(const Findings &f);
// The chart's element into `page`, its labels and thinned rows into
// `data` (the charts' JSON array, open); on a timed axis each series
// breaks where it falls silent.
void WriteChart(std::string &page, const Chart &c, const Findings &f, std::string &data);
// The track: longitude across, latitude up, metres equal both ways at the
// middle latitude.
void WriteTrack(std::string &page, const std::vector<Point> &track);

}  // namespace aptool::report

#endif
