/*
 * Reduces series for drawing and finds their silences. Thin and Spaced lower the number of points;
 * Silences measures the intervals with UsualInterval and GapThreshold, and Broken puts a NaN point
 * at each place it returns. Points are expected in ascending x.
 */
#include "report/Thin.h"

#include <algorithm>
#include <cmath>

#include "text/Clamp.h"

namespace aptool::report {

std::vector<Point> Thin(const std::vector<Point> &pts, std::size_t buckets) {
    if (pts.size() <= 2 * buckets || pts.empty()) return pts;
    const double x0 = pts.front().x, x1 = pts.back().x;
    const double width = (x1 - x0) / static_cast<double>(buckets);
    // The last point would land one past the end: for x from 0 to 100 in 10 buckets, 100 / 10 is
    // 10, brought back to 9. With no width everything shares bucket 0.
    auto bucket = [&](const Point &p) {
        return width > 0 ? std::min(buckets - 1, ClampTo<std::size_t>((p.x - x0) / width)) : 0;
    };
    std::vector<Point> out;
    out.reserve(2 * buckets + 2);
    std::size_t i = 0;
    while (i < pts.size()) {
        const std::size_t b = bucket(pts[i]);
        std::size_t lo = i, hi = i, j = i;
        for (; j < pts.size(); ++j) {
            if (bucket(pts[j]) != b) break;
            if (pts[j].v < pts[lo].v) lo = j;
            if (pts[j].v > pts[hi].v) hi = j;
        }
        // The two extremes go out in their original order, and a flat bucket gives one point.
        out.push_back(pts[std::min(lo, hi)]);
        if (lo != hi) out.push_back(pts[std::max(lo, hi)]);
        i = j;
    }
    return out;
}

std::vector<Point> Spaced(const std::vector<Point> &pts, std::size_t keep) {
    std::vector<Point> out;
    // Rounded up: 11 points with `keep` 4 give step 3, so 0, 3, 6, 9, and then the last, one more
    // than `keep`.
    const std::size_t step = pts.size() > keep ? (pts.size() + keep - 1) / keep : 1;
    for (std::size_t i = 0; i < pts.size(); i += step) out.push_back(pts[i]);
    if (!pts.empty() && (pts.size() - 1) % step != 0) out.push_back(pts.back());
    return out;
}

double UsualInterval(std::vector<double> intervals) {
    if (intervals.empty()) return 0;
    // For an even number this is the upper of the two middle values.
    const auto mid = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), mid, intervals.end());
    return *mid;
}

std::vector<double> Silences(const std::vector<Point> &pts, double gap) {
    std::vector<double> steps, at;
    for (std::size_t i = 1; i < pts.size(); ++i) steps.push_back(pts[i].x - pts[i - 1].x);
    if (steps.empty()) return at;
    const double longest = GapThreshold(UsualInterval(steps), gap);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i] > longest) at.push_back((pts[i].x + pts[i + 1].x) / 2);
    return at;
}

std::vector<Point> Broken(const std::vector<Point> &pts, const std::vector<double> &silences) {
    std::vector<Point> out;
    out.reserve(pts.size());
    // `s` only moves forward, so the silences must be ascending too.
    std::size_t s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) {
            while (s < silences.size() && silences[s] <= pts[i - 1].x) ++s;
            if (s < silences.size() && silences[s] < pts[i].x) out.push_back({silences[s], NAN});
        }
        out.push_back(pts[i]);
    }
    return out;
}

}  // namespace aptool::report
