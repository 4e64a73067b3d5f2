#include "report/Charts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "report/Markup.h"
#include "report/Thin.h"
#include "text/OutputLine.h"

namespace aptool::report {

// Only the bins that hold a text, and a zero after each that the next does
// not follow, so that the cost follows the texts and not the span.
Chart LinkChart(const Findings &f) {
    Chart c = MakeChart("link", "The link: messages per second", "messages", "",
                        {{"in (to the head unit)"}, {"out (from it)"}});
    c.steps = true;
    if (f.inX.empty() && f.outX.empty()) return c;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto *v : {&f.inX, &f.outX})
        if (!v->empty()) lo = std::min(lo, v->front()), hi = std::max(hi, v->back());
    // a second per bin, or for an untimed capture, bins of lines
    double width = 1;
    if (!f.timed) {
        width = std::max(1.0, std::ceil((hi - lo + 1) / 200));
        c.title = "The link: messages per " + Num(width) + " line" + (width == 1 ? "" : "s");
    }
    for (int d = 0; d < 2; ++d) {
        const std::vector<double> &xs = d == 0 ? f.inX : f.outX;
        std::vector<Point> &pts = c.series[static_cast<std::size_t>(d)].pts;
        for (std::size_t i = 0; i < xs.size();) {
            const double bin = std::floor((xs[i] - lo) / width);
            std::size_t j = i;
            while (j < xs.size() && std::floor((xs[j] - lo) / width) == bin) ++j;
            if (!pts.empty() && pts.back().x + width < lo + bin * width) pts.push_back({pts.back().x + width, 0});
            pts.push_back({lo + bin * width, static_cast<double>(j - i)});
            i = j;
        }
        if (!pts.empty() && pts.back().x + width <= hi) pts.push_back({pts.back().x + width, 0});
    }
    return c;
}

namespace {

// Rows of [x, v1, v2, ...] merged by x, null where a series has no point at
// x, "gap" where it breaks; a series with two points at one x gets two rows.
std::string Rows(const std::vector<std::vector<Point>> &series, std::size_t &count) {
    std::vector<std::size_t> at(series.size(), 0);
    std::string rows = "[";
    count = 0;
    for (;;) {
        double x = HUGE_VAL;
        for (std::size_t s = 0; s < series.size(); ++s)
            if (at[s] < series[s].size()) x = std::min(x, series[s][at[s]].x);
        if (x == HUGE_VAL) break;
        if (count++) rows += ',';
        rows += '[' + Num(x);
        for (std::size_t s = 0; s < series.size(); ++s) {
            rows += ',';
            if (at[s] < series[s].size() && series[s][at[s]].x == x) {
                const double v = series[s][at[s]++].v;
                rows += std::isnan(v) ? "\"gap\"" : Num(v);
            } else {
                rows += "null";
            }
        }
        rows += ']';
    }
    rows += ']';
    return rows;
}

// The chart's head in the data: its axes and labels, without the closing brace.
std::string DataHead(const Chart &c, bool timed) {
    Out o(Out::Form::Json);
    o.BeginObject();
    o.Key("id");
    o.Text(c.id);
    o.Key("y");
    o.Text(c.y);
    o.Key("y2");
    o.Text(c.y2);
    o.Key("steps");
    o.Bool(c.steps);
    o.Key("labels");
    o.BeginArray();
    o.Text(timed ? "time" : "line");
    for (const Series &s : c.series) o.Text(s.pts.empty() ? s.label + " (none)" : s.label);
    o.EndArray();
    o.Key("onY2");
    o.BeginArray();
    for (const Series &s : c.series)
        if (s.y2) o.Text(s.pts.empty() ? s.label + " (none)" : s.label);
    o.EndArray();
    o.EndObject();
    std::string head = o.str();
    head.pop_back();  // the rows go in whole, without a second pass through Out
    return head;
}

}  // namespace

void WriteChart(std::string &page, const Chart &c, const Findings &f, std::string &data) {
    const bool timed = f.timed;
    std::vector<std::vector<Point>> thinned;
    std::size_t given = 0, kept = 0;
    for (const Series &s : c.series) {
        const std::vector<Point> thin = Thin(s.pts, kBuckets);
        thinned.push_back(timed ? Broken(thin, Silences(s.pts, f.gap)) : thin);
        given += s.pts.size(), kept += thin.size();
    }
    std::size_t rows = 0;
    const std::string json = Rows(thinned, rows);
    page += "<section class=\"chart\"><h3>" + Html(c.title) + "</h3>";
    if (rows == 0) {
        page += "<p class=\"none\">No data for this chart in the capture.</p>";
    } else if (kept < given) {
        page += "<p class=\"note\">" + std::to_string(given) + " values, thinned to " + std::to_string(kept) +
                " for the screen (the lowest and highest of each of " + std::to_string(kBuckets) + " slices).</p>";
    }
    page += "<div class=\"plot\" id=\"chart-" + Html(c.id) + "\" data-points=\"" + std::to_string(rows) +
            "\" data-values=\"" + std::to_string(given) + "\" data-kept=\"" + std::to_string(kept) +
            "\"></div></section>\n";
    if (data.back() != '[') data += ',';
    data += DataHead(c, timed) + ",\"rows\":" + json + '}';
}

namespace {

// A scale bar of a round number of metres, at most a fifth of the width.
void ScaleBar(std::string &page, double scale, double W) {
    const double metresPerUnit = 111320.0 / scale;
    const double most = metresPerUnit * W / 5;
    double bar = 1;
    while (bar > most && bar > 1e-3) bar /= 10;
    while (bar * 10 <= most) bar *= 10;
    if (bar * 5 <= most)
        bar *= 5;
    else if (bar * 2 <= most)
        bar *= 2;
    page += "<line class=\"bar\" x1=\"16\" y1=\"364\" x2=\"" + Fixed(16 + bar / metresPerUnit, 1) +
            "\" y2=\"364\"/><text x=\"16\" y=\"356\">" + (bar >= 1000 ? Num(bar / 1000) + " km" : bar < 1 ? Num(bar * 100) + " cm" : Num(bar) + " m") +
            "</text>";
}

// The start or the end of the track at (x, y).
void Mark(std::string &page, double x, double y, double W, const char *what) {
    const bool square = std::strcmp(what, "end") == 0;
    page += square ? "<rect class=\"end\" x=\"" + Fixed(x - 6, 1) + "\" y=\"" + Fixed(y - 6, 1) +
                         "\" width=\"12\" height=\"12\">"
                   : "<circle class=\"start\" cx=\"" + Fixed(x, 1) + "\" cy=\"" + Fixed(y, 1) + "\" r=\"7\">";
    page += std::string("<title>") + what + "</title>" + (square ? "</rect>" : "</circle>");
    const bool left = x > W - 70;  // keep the word inside the plane
    page += "<text class=\"label\" x=\"" + Fixed(left ? x - 11 : x + 11, 1) + "\" y=\"" + Fixed(y + 4, 1) + "\"" +
            (left ? " text-anchor=\"end\"" : "") + ">" + what + "</text>";
}

}  // namespace

void WriteTrack(std::string &page, const std::vector<Point> &track) {
    page += "<section class=\"chart track\"><h3>The track (30600 GGA and RMC)</h3>";
    const std::vector<Point> pts = Spaced(track, 4 * kBuckets);
    if (pts.empty()) {
        page += "<p class=\"none\">No positions in the capture.</p><svg class=\"plane\" data-points=\"0\"></svg></section>\n";
        return;
    }
    double lon0 = HUGE_VAL, lon1 = -HUGE_VAL, lat0 = HUGE_VAL, lat1 = -HUGE_VAL;
    for (const Point &p : pts)
        lon0 = std::min(lon0, p.x), lon1 = std::max(lon1, p.x), lat0 = std::min(lat0, p.v), lat1 = std::max(lat1, p.v);
    const double kx = std::cos((lat0 + lat1) / 2 * M_PI / 180);
    // a car that stands still, or a track of one point, in a plane of about
    // a hundred metres rather than of a millimetre
    const double least = 0.001;
    const double w = std::max((lon1 - lon0) * kx, least), h = std::max(lat1 - lat0, least);
    const double W = 560, H = 380, pad = 24;
    const double scale = std::min((W - 2 * pad) / w, (H - 2 * pad) / h);
    const double ox = (W - w * scale) / 2, oy = (H - h * scale) / 2;
    auto X = [&](double lon) { return ox + (lon - lon0) * kx * scale; };
    auto Y = [&](double lat) { return H - oy - (lat - lat0) * scale; };
    page += "<svg class=\"plane\" viewBox=\"0 0 560 380\" data-points=\"" + std::to_string(pts.size()) +
            "\" role=\"img\" aria-label=\"the track\"><rect width=\"560\" height=\"380\" class=\"bg\"/>";
    page += "<polyline class=\"path\" points=\"";
    for (const Point &p : pts) page += Fixed(X(p.x), 1) + ',' + Fixed(Y(p.v), 1) + ' ';
    page += "\"/>";
    ScaleBar(page, scale, W);
    // the end first, so that a round trip's start stays on top
    Mark(page, X(pts.back().x), Y(pts.back().v), W, "end");
    Mark(page, X(pts.front().x), Y(pts.front().v), W, "start");
    page += "</svg><p class=\"note\">" + std::to_string(track.size()) + " positions, longitude " + Fixed(lon0, 5) +
            " to " + Fixed(lon1, 5) + ", latitude " + Fixed(lat0, 5) + " to " + Fixed(lat1, 5) +
            " (degrees); start ● end ■.</p></section>\n";
}

}  // namespace aptool::report
