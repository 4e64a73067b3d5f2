// A chart's series thinned to what a screen shows.
#ifndef APROTOCOL_TOOL_REPORT_THIN_H
#define APROTOCOL_TOOL_REPORT_THIN_H

#include <cstddef>
#include <vector>

#include "report/Findings.h"

namespace aptool::report {

// The slices of a chart's x range.
inline constexpr std::size_t kBuckets = 1000;

// Per slice of the x range (of `buckets`), the lowest and the highest
// point in their order, so that peaks and drops survive; the points as
// they are when there are no more than two per slice.
std::vector<Point> Thin(const std::vector<Point> &pts, std::size_t buckets);

// Every point up to `keep`, else evenly spaced ones, the last always.
std::vector<Point> Spaced(const std::vector<Point> &pts, std::size_t keep);

// A series' usual interval: the median of `intervals`, 0 for none.
double UsualInterval(std::vector<double> intervals);
// The shortest silence that is a gap: longer than `gap` and than twice the
// usual interval, so that a heartbeat sent every five seconds does not make
// a gap of every beat.
inline double GapThreshold(double usual, double gap) { return usual * 2 > gap ? usual * 2 : gap; }

// Where a series falls silent: the middle of each interval between its
// points longer than its GapThreshold.
std::vector<double> Silences(const std::vector<Point> &pts, double gap);

// The points with a break (a NaN value) between two of them wherever a
// silence lies, one at most between two points, so that a chart does not
// draw a line across it.
std::vector<Point> Broken(const std::vector<Point> &pts, const std::vector<double> &silences);

}  // namespace aptool::report

#endif
