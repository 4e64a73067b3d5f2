#include "report/Thin.h"

#include <algorithm>

namespace aptool::report {

std::vector<Point> Thin(const std::vector<Point> &pts, std::size_t buckets) {
    if (pts.size() <= 2 * buckets || pts.empty()) return pts;
    const double x0 = pts.front().x, x1 = pts.back().x;
    const double width = (x1 - x0) / static_cast<double>(buckets);
    auto bucket = [&](const Point &p) {
        return width > 0 ? std::min(buckets - 1, static_cast<std::size_t>((p.x - x0) / width)) : 0;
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
        out.push_back(pts[std::min(lo, hi)]);
        if (lo != hi) out.push_back(pts[std::max(lo, hi)]);
        i = j;
    }
    return out;
}

std::vector<Point> Spaced(const std::vector<Point> &pts, std::size_t keep) {
    std::vector<Point> out;
    const std::size_t step = pts.size() > keep ? (pts.size() + keep - 1) / keep : 1;
    for (std::size_t i = 0; i < pts.size(); i += step) out.push_back(pts[i]);
    if (!pts.empty() && (pts.size() - 1) % step != 0) out.push_back(pts.back());
    return out;
}

}  // namespace aptool::report
