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

}  // namespace aptool::report

#endif
