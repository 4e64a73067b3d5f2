// aprotocol report CAPTURE... -o FILE: one HTML page that shows a capture at a
// glance. The texts go through the same TextDecoder as `decode`, so the
// page's summary is decode's; the charts are dygraphs (the Debian package's
// file, inlined), fed from the decoded values; everything from the capture
// reaches the page as escaped data.
#include <CLI/CLI.hpp>

#include <json-c/json.h>
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bind/Catalogue.h"
#include "cmd/Commands.h"
#include "decode/CaptureReader.h"
#include "decode/Reasons.h"
#include "decode/TextDecoder.h"
#include "io/Capture.h"
#include "io/Embedded.h"
#include "io/Signals.h"
#include "text/Error.h"
#include "text/Escape.h"
#include "text/LogSink.h"
#include "text/OutputLine.h"

namespace aptool {

namespace cat = aprot::catalogue;
using capture::Dir;

namespace {

// ---- escaping ---------------------------------------------------------------

// What a person can be shown of a capture's bytes: valid UTF-8 as it is,
// bytes that are not part of it and control characters as \xNN, so the page
// stays valid UTF-8 and shows what came.
constexpr Visibility kShown{"\t", true};

std::string Visible(std::string_view t) {
    std::string s;
    s.reserve(t.size());
    AppendVisible(s, t, kShown);
    return s;
}

// Text for HTML, element content and quoted attribute values alike.
void AppendHtml(std::string &s, std::string_view t) { AppendMarkup(s, t, kShown); }

std::string Html(std::string_view t) {
    std::string s;
    AppendHtml(s, t);
    return s;
}

// JSON that is safe inside a <script> element: "<", ">" and "&" appear only
// inside JSON strings, where their \u escapes mean the same, so no text can
// close the element or open a comment; U+2028 and U+2029 are escaped too.
std::string ScriptSafe(const std::string &json) {
    std::string s;
    s.reserve(json.size() + json.size() / 16);
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            s += "\\u003c";
        } else if (c == '>') {
            s += "\\u003e";
        } else if (c == '&') {
            s += "\\u0026";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            s += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            s.push_back(c);
        }
    }
    return s;
}

// A script element's text as a content security policy names it.
std::string ScriptHash(const std::string &text) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char *>(text.data()), text.size());
    return "'sha256-" + Base64(h, sizeof h) + "'";
}

std::string Num(double v) {
    Out o(Out::Form::Json);
    o.Real(v);
    return o.str();
}

// "2024-05-18 06:29:48.123 UTC"
std::string UtcTime(double t) {
    const std::time_t whole = static_cast<std::time_t>(std::floor(t));
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char b[64];
    const int ms = static_cast<int>(std::floor((t - std::floor(t)) * 1000));
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, std::min(ms, 999));
    return b;
}

// "1 h 02 min 05.3 s", "4 min 10.0 s", "2.5 s"
std::string Duration(double s) {
    const long whole = static_cast<long>(s);
    const long h = whole / 3600, m = (whole % 3600) / 60;
    const double sec = s - static_cast<double>(h * 3600 + m * 60);
    char b[64];
    if (h > 0)
        std::snprintf(b, sizeof b, "%ld h %02ld min %04.1f s", h, m, sec);
    else if (m > 0)
        std::snprintf(b, sizeof b, "%ld min %04.1f s", m, sec);
    else
        std::snprintf(b, sizeof b, "%.1f s", sec);
    return b;
}

// ---- what the report knows of the catalogue ---------------------------------

const char *InboundName(int id) {
    if (id == 0) return nullptr;
    for (const cat::Inbound &r : cat::kInbound)
        if (r.id == id) return r.handler;
    return nullptr;
}

const char *OutboundName(int id) {
    for (const cat::Outbound &r : cat::kOutbound)
        if (r.id == id) return r.builder;
    return nullptr;
}

// The discrete events of a drive, by identifier: the messages that change
// what the navigation does rather than stream its state.
struct EventKind {
    int id;
    const char *what;
};
constexpr EventKind kEvents[] = {
    {30000, "UUID"},
    {40000, "UUID"},
    {31002, "version"},
    {40400, "destination set"},
    {30400, "destination set"},
    {30406, "destination"},
    {40401, "guidance stop"},
    {40402, "guidance start"},
    {40403, "guidance start"},
    {30402, "guidance start"},
    {30403, "guidance start"},
    {30408, "navigation status"},
    {40902, "navigation status"},
    {30904, "navigation operation"},
    {40900, "navigation operation"},
    {30700, "foreground"},
    {30701, "foreground"},
    {40700, "foreground"},
    {40500, "search"},
    {40501, "search"},
    {40502, "search"},
    {30500, "search result"},
    {30501, "search result"},
    {30502, "search result"},
    {30704, "account"},
    {30705, "account"},
    {30706, "account"},
    {30707, "account"},
    {30708, "account"},
    {30709, "account"},
    {40704, "account"},
    {40705, "account"},
    {40706, "account"},
};

const char *EventOf(int id) {
    for (const EventKind &e : kEvents)
        if (e.id == id) return e.what;
    return nullptr;
}

// The streams whose silences count as gaps.
struct Stream {
    const char *name;
    int lo, hi;  // inbound identifiers
};
constexpr Stream kStreams[] = {
    {"guidance", 30409, 30409},
    {"speed", 30606, 30606},
    {"positioning", 30600, 30605},
    {"heartbeat", 30900, 30900},
};

// ---- NMEA positions ---------------------------------------------------------

// Degrees of "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere, or NaN.
double NmeaDegrees(const std::string &v, const std::string &hemi, int degreeDigits) {
    if (v.size() < static_cast<std::size_t>(degreeDigits) + 2) return NAN;
    for (char c : v)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return NAN;
    const double deg = std::atof(v.substr(0, degreeDigits).c_str());
    const double min = std::atof(v.substr(degreeDigits).c_str());
    if (min >= 60) return NAN;
    double d = deg + min / 60;
    if (hemi == "S" || hemi == "W")
        d = -d;
    else if (hemi != "N" && hemi != "E")
        return NAN;
    return d;
}

// A position from a GGA sentence with a fix or an RMC sentence marked valid;
// false for anything else, a sentence whose checksum is wrong included.
bool NmeaPosition(std::string_view s, double &lon, double &lat) {
    if (s.empty() || s[0] != '$') return false;
    std::string_view body = s.substr(1);
    const std::size_t star = body.find('*');
    if (star != std::string_view::npos) {
        unsigned sum = 0;
        for (char c : body.substr(0, star)) sum ^= static_cast<unsigned char>(c);
        const std::string_view given = body.substr(star + 1, 2);
        char want[4];
        std::snprintf(want, sizeof want, "%02X", sum & 0xffu);
        if (given.size() != 2 || std::toupper(static_cast<unsigned char>(given[0])) != want[0] ||
            std::toupper(static_cast<unsigned char>(given[1])) != want[1])
            return false;
        body = body.substr(0, star);
    }
    std::vector<std::string> f;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = body.find(',', at);
        f.emplace_back(body.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (f.empty() || f[0].size() != 5) return false;
    const std::string type = f[0].substr(2);
    int la = 0;
    if (type == "GGA") {
        if (f.size() < 7 || f[6].empty() || f[6] == "0") return false;
        la = 2;
    } else if (type == "RMC") {
        if (f.size() < 7 || f[2] != "A") return false;
        la = 3;
    } else {
        return false;
    }
    lat = NmeaDegrees(f[la], f[la + 1], 2);
    lon = NmeaDegrees(f[la + 2], f[la + 3], 3);
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

// ---- the data ---------------------------------------------------------------

struct Point {
    double x, v;
};

// A chart's points thinned to what a screen shows: per bucket of the x
// range, the lowest and the highest point in their order, so peaks and
// drops survive.
std::vector<Point> Thin(const std::vector<Point> &pts, std::size_t buckets) {
    if (pts.size() <= 2 * buckets || pts.empty()) return pts;
    const double x0 = pts.front().x, x1 = pts.back().x;
    const double width = (x1 - x0) / static_cast<double>(buckets);
    std::vector<Point> out;
    out.reserve(2 * buckets + 2);
    std::size_t i = 0;
    while (i < pts.size()) {
        const std::size_t b =
            width > 0 ? std::min(buckets - 1, static_cast<std::size_t>((pts[i].x - x0) / width)) : 0;
        std::size_t lo = i, hi = i, j = i;
        for (; j < pts.size(); ++j) {
            const std::size_t bj =
                width > 0 ? std::min(buckets - 1, static_cast<std::size_t>((pts[j].x - x0) / width)) : 0;
            if (bj != b) break;
            if (pts[j].v < pts[lo].v) lo = j;
            if (pts[j].v > pts[hi].v) hi = j;
        }
        out.push_back(pts[std::min(lo, hi)]);
        if (lo != hi) out.push_back(pts[std::max(lo, hi)]);
        i = j;
    }
    return out;
}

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

Chart MakeChart(const char *id, const char *title, const char *y, const char *y2, std::vector<Series> series) {
    Chart c;
    c.id = id;
    c.title = title;
    c.y = y;
    c.y2 = y2;
    c.series = std::move(series);
    return c;
}

struct Event {
    double x;
    long line;
    std::string file;
    Dir dir;
    int id;
    std::string what, name, values, raw;
};

struct IdCounts {
    long read = 0, delivered = 0, dropped = 0;
};

struct Gap {
    const char *stream;
    double begin, length;
};

constexpr std::size_t kBuckets = 1000;

class Collector {
public:
    Collector(TextDecoder &d, double gap) : decoder_(d), gap_(gap) {
        speed_ = MakeChart("speed", "Vehicle speed", "km/h", "",
                           {{"30606 speed (application)"}, {"40106 speed (head unit)"}});
        route_ = MakeChart("route", "Route (30409)", "metres", "seconds",
                           {{"remaining distance"}, {"next manoeuvre"}, {"remaining time", true}});
        sats_ = MakeChart("satellites", "Positioning quality (30603)", "satellites", "dB-Hz",
                          {{"satellites"},
                           {"at 38 dB-Hz or more"},
                           {"at 40 dB-Hz or more"},
                           {"mean signal", true},
                           {"best signal", true}});
        d.SetQuiet();
        d.SetLineListener([this](const std::string &source, long lineNo, const capture::Line &l,
                                 std::string_view raw) { Line(source, lineNo, l, raw); });
        d.SetListener([this](long, int id, const std::string &values) { Delivered(id, values); });
        d.SetDropListener([this](Reason r, int id, const std::string &why) { Dropped(r, id, why); });
    }

    // Called once everything is read.
    void Done() {
        Finish();
        FindGaps();
    }

    // The counts of the line just decoded.
    void Finish() {
        if (!pending_) return;
        pending_ = false;
        IdCounts &c = perId_[{dir_, id_}];
        ++c.read;
        if (delivered_)
            ++c.delivered;
        else
            ++c.dropped;
    }

    void Write(std::string &page, const std::vector<std::string> &files, const std::string &dygraphsJs,
               const std::string &dygraphsCss) const;

private:
    // ---- what the decoder tells
    void Line(const std::string &source, long lineNo, const capture::Line &l, std::string_view raw) {
        Finish();
        ++lines_;
        if (l.kind == capture::Line::Kind::Skip) return;
        if (l.kind == capture::Line::Kind::Timed) {
            if (!timed_) Retime(l.time);
            timed_ = true;
            clock_ = l.time;
            if (!haveTime_ || l.time < first_) first_ = l.time;
            if (!haveTime_ || l.time > last_) last_ = l.time;
            haveTime_ = true;
        }
        Begin(source, lineNo, l.kind == capture::Line::Kind::Malformed ? Dir::In : l.dir, raw);
    }

    // The lines before a capture's first time stand at that time.
    void Retime(double t) {
        for (Chart *c : {&speed_, &route_, &sats_})
            for (Series &s : c->series)
                for (Point &p : s.pts) p.x = t;
        for (std::vector<double> *v : {&inX_, &outX_}) std::fill(v->begin(), v->end(), t);
        for (Event &e : events_) e.x = t;
    }

    void Begin(const std::string &source, long lineNo, Dir dir, std::string_view raw) {
        // an untimed line, or one before the first time, stands at its line number
        x_ = timed_ ? clock_ : static_cast<double>(lines_);
        file_ = source;
        line_ = lineNo;
        dir_ = dir;
        raw_ = raw;
        id_ = 0;
        delivered_ = false;
        pending_ = true;
        (dir == Dir::In ? inX_ : outX_).push_back(x_);
    }

    void Delivered(int id, const std::string &values) {
        id_ = id;
        delivered_ = true;
        if (const char *what = EventOf(id)) AddEvent(dir_, id, what, dir_ == Dir::In ? InboundName(id) : OutboundName(id), values);
        if (dir_ == Dir::Out) {
            if (id == 40106) Add(speed_.series[1], NumberMember(values, "\"Speed\":"));
            return;
        }
        for (std::size_t s = 0; s < std::size(kStreams); ++s)
            if (id >= kStreams[s].lo && id <= kStreams[s].hi) Heard(s);
        if (id == 30606 || id == 30409 || id == 30603 || id == 30600) Values(id, values);
    }

    void Dropped(Reason r, int id, const std::string &why) {
        if (r == Reason::TooLong) {
            // a line that never became a text reaches no line listener
            Finish();
            ++lines_;
            Begin(file_, line_ + 1, Dir::In, {});
        }
        id_ = id;
        AddEvent(dir_, id, std::string("dropped: ") + ReasonWords(r), "", why);
        events_.back().id = -1;
    }

    void AddEvent(Dir dir, int id, std::string what, const char *name, std::string values) {
        events_.push_back({x_, line_, file_, dir, id, std::move(what), name ? name : "", std::move(values),
                           std::string(raw_)});
    }

    // The JSON string after `key` in text written by Out, quotes included;
    // empty when there is none.
    static std::string JsonMember(const std::string &json, const char *key) {
        std::size_t at = json.find(key);
        if (at == std::string::npos) return {};
        at += std::strlen(key);
        if (at >= json.size() || json[at] != '"') return {};
        for (std::size_t i = at + 1; i < json.size(); ++i) {
            if (json[i] == '\\')
                ++i;
            else if (json[i] == '"')
                return json.substr(at, i + 1 - at);
        }
        return {};
    }
    static json_object *Member(json_object *o, const char *key) {
        json_object *v = nullptr;
        return o && json_object_object_get_ex(o, key, &v) ? v : nullptr;
    }
    static double Real(json_object *o, const char *key) {
        json_object *v = Member(o, key);
        return v ? json_object_get_double(v) : NAN;
    }
    void Add(Series &s, double v) {
        if (std::isfinite(v)) s.pts.push_back({x_, v});
    }

    // The number after `key` in text written by Out, NaN when there is none.
    static double NumberMember(const std::string &json, const char *key) {
        const std::size_t at = json.find(key);
        if (at == std::string::npos) return NAN;
        const char *p = json.c_str() + at + std::strlen(key);
        char *end = nullptr;
        const double v = std::strtod(p, &end);
        return end == p ? NAN : v;
    }

    void Values(int id, const std::string &values) {
        // the two streams that make most of a capture are read from decode's
        // text as it stands (scalars with keys unique in the record); the
        // rest through json-c
        if (id == 30606) {
            Add(speed_.series[0], NumberMember(values, "\"speed\":"));
            return;
        }
        if (id == 30409) {
            Add(route_.series[0], NumberMember(values, "\"u32TotalRemainDis\":"));
            Add(route_.series[1], NumberMember(values, "\"u32SegmentRemainDis\":"));
            Add(route_.series[2], NumberMember(values, "\"u32TotalArrivalTime\":"));
            // the road's name as decode wrote it, invalid bytes as their escapes
            const std::string road = JsonMember(values, "\"szCurRoadName\":");
            if (!road.empty() && road != road_) {
                road_ = road;
                AddEvent(Dir::In, id, "road", InboundName(id), "{\"szCurRoadName\":" + road + "}");
            }
            return;
        }
        json_object *root = json_tokener_parse(values.c_str());
        if (!root) return;
        if (id == 30603) {
            json_object *info = Member(root, "info");
            if (info) {
                Add(sats_.series[0], Real(info, "n32Total"));
                Add(sats_.series[1], Real(info, "n32Cnt38db"));
                Add(sats_.series[2], Real(info, "n32Cnt40db"));
                json_object *list = Member(info, "stData");
                double sum = 0, best = 0;
                int n = 0;
                const std::size_t len = list && json_object_is_type(list, json_type_array) ? json_object_array_length(list) : 0;
                for (std::size_t i = 0; i < len; ++i) {
                    const double cno = Real(json_object_array_get_idx(list, i), "n32CNo");
                    if (std::isfinite(cno) && cno > 0) {
                        sum += cno;
                        best = std::max(best, cno);
                        ++n;
                    }
                }
                if (n > 0) {
                    Add(sats_.series[3], sum / n);
                    Add(sats_.series[4], best);
                }
            }
        } else if (id == 30600) {
            json_object *nmea = Member(root, "nmea");
            double lon = 0, lat = 0;
            if (nmea && json_object_is_type(nmea, json_type_string) &&
                NmeaPosition(json_object_get_string(nmea), lon, lat))
                track_.push_back({lon, lat});
        }
        json_object_put(root);
    }

    void Heard(std::size_t stream) {
        if (timed_) heardAt_[stream].push_back(x_);
    }

    // A stream's silence is a gap when it is longer than --gap and than
    // twice the stream's usual interval (the median), so that a heartbeat
    // sent every five seconds does not make a gap of every beat.
    void FindGaps() {
        for (std::size_t s = 0; s < std::size(kStreams); ++s) {
            const std::vector<double> &at = heardAt_[s];
            std::vector<double> steps;
            for (std::size_t i = 1; i < at.size(); ++i) steps.push_back(at[i] - at[i - 1]);
            if (steps.empty()) {
                threshold_[s] = gap_;
                continue;
            }
            std::vector<double> sorted = steps;
            std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
            usual_[s] = sorted[sorted.size() / 2];
            threshold_[s] = std::max(gap_, 2 * usual_[s]);
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (steps[i] > threshold_[s]) gaps_.push_back({kStreams[s].name, at[i], steps[i]});
        }
        std::sort(gaps_.begin(), gaps_.end(), [](const Gap &a, const Gap &b) { return a.begin < b.begin; });
    }

    Chart LinkChart() const;
    void WriteChart(std::string &page, const Chart &c, std::string &data) const;
    void WriteTrack(std::string &page) const;
    void WriteSummary(std::string &page, std::string &side, std::string &tables) const;
    void WriteEvents(std::string &data) const;

    TextDecoder &decoder_;
    const double gap_;
    long lines_ = 0;
    // the line being decoded
    bool pending_ = false, delivered_ = false;
    Dir dir_ = Dir::In;
    int id_ = 0;
    bool timed_ = false, haveTime_ = false;
    double clock_ = 0, first_ = 0, last_ = 0, x_ = 0;
    std::string file_;
    long line_ = 0;
    std::string_view raw_;
    std::string road_;

    std::vector<double> inX_, outX_;
    std::map<std::pair<Dir, int>, IdCounts> perId_;
    Chart speed_, route_, sats_;
    std::vector<Point> track_;  // x longitude, v latitude
    std::vector<Event> events_;
    std::vector<double> heardAt_[std::size(kStreams)];
    double usual_[std::size(kStreams)] = {};      // median interval, 0 when not known
    double threshold_[std::size(kStreams)] = {};  // silences longer than this are gaps
    std::vector<Gap> gaps_;

};

Chart Collector::LinkChart() const {
    Chart c = MakeChart("link", "The link: messages per second", "messages", "",
                        {{"in (to the head unit)"}, {"out (from it)"}});
    c.steps = true;
    if (inX_.empty() && outX_.empty()) return c;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto *v : {&inX_, &outX_})
        for (double x : *v) lo = std::min(lo, x), hi = std::max(hi, x);
    // a second per bin, or for an untimed capture, bins of lines
    double width = 1;
    if (!timed_) {
        width = std::max(1.0, std::ceil((hi - lo + 1) / 200));
        c.title = "The link: messages per " + Num(width) + " line" + (width == 1 ? "" : "s");
    }
    const std::size_t bins = static_cast<std::size_t>(std::floor((hi - lo) / width)) + 1;
    for (int d = 0; d < 2; ++d) {
        std::vector<double> count(bins, 0);
        for (double x : d == 0 ? inX_ : outX_) ++count[std::min(bins - 1, static_cast<std::size_t>((x - lo) / width))];
        for (std::size_t b = 0; b < bins; ++b) c.series[d].pts.push_back({lo + static_cast<double>(b) * width, count[b]});
    }
    return c;
}

// One chart: its element in the page and its rows in the data.
void Collector::WriteChart(std::string &page, const Chart &c, std::string &data) const {
    std::vector<std::vector<Point>> thinned;
    std::vector<double> xs;
    for (const Series &s : c.series) {
        thinned.push_back(Thin(s.pts, kBuckets));
        for (const Point &p : thinned.back()) xs.push_back(p.x);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    // rows of [x, v1, v2, ...], null where a series has no point at x
    std::vector<std::size_t> at(c.series.size(), 0);
    std::string rows = "[";
    for (std::size_t r = 0; r < xs.size(); ++r) {
        if (r) rows += ',';
        rows += '[' + Num(xs[r]);
        for (std::size_t s = 0; s < thinned.size(); ++s) {
            rows += ',';
            const std::vector<Point> &p = thinned[s];
            while (at[s] < p.size() && p[at[s]].x < xs[r]) ++at[s];
            if (at[s] < p.size() && p[at[s]].x == xs[r])
                rows += Num(p[at[s]++].v);
            else
                rows += "null";
        }
        rows += ']';
    }
    rows += ']';

    std::size_t given = 0, kept = 0;
    for (std::size_t s = 0; s < c.series.size(); ++s) given += c.series[s].pts.size(), kept += thinned[s].size();
    page += "<section class=\"chart\"><h3>" + Html(c.title) + "</h3>";
    if (xs.empty()) {
        page += "<p class=\"none\">No data for this chart in the capture.</p>";
    } else if (kept < given) {
        page += "<p class=\"note\">" + std::to_string(given) + " values, thinned to " + std::to_string(kept) +
                " for the screen (the lowest and highest of each of " + std::to_string(kBuckets) + " slices).</p>";
    }
    page += "<div class=\"plot\" id=\"chart-" + Html(c.id) + "\" data-points=\"" + std::to_string(xs.size()) +
            "\"></div></section>\n";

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
    o.Text(timed_ ? "time" : "line");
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
    if (data.back() != '[') data += ',';
    data += head + ",\"rows\":" + rows + '}';
}

// The track on a plain plane: longitude across, latitude up, metres equal
// both ways at the middle latitude.
void Collector::WriteTrack(std::string &page) const {
    page += "<section class=\"chart track\"><h3>The track (30600 GGA and RMC)</h3>";
    // every point up to a screen's worth, then evenly spaced ones, the last always
    std::vector<Point> pts;
    const std::size_t keep = 4 * kBuckets;
    const std::size_t step = track_.size() > keep ? (track_.size() + keep - 1) / keep : 1;
    for (std::size_t i = 0; i < track_.size(); i += step) pts.push_back(track_[i]);
    if (!track_.empty() && (track_.size() - 1) % step != 0) pts.push_back(track_.back());
    if (pts.empty()) {
        page += "<p class=\"none\">No positions in the capture.</p><svg class=\"plane\" data-points=\"0\"></svg></section>\n";
        return;
    }
    double lon0 = HUGE_VAL, lon1 = -HUGE_VAL, lat0 = HUGE_VAL, lat1 = -HUGE_VAL;
    for (const Point &p : pts) lon0 = std::min(lon0, p.x), lon1 = std::max(lon1, p.x), lat0 = std::min(lat0, p.v),
                               lat1 = std::max(lat1, p.v);
    const double kx = std::cos((lat0 + lat1) / 2 * M_PI / 180);
    const double w = std::max((lon1 - lon0) * kx, 1e-6), h = std::max(lat1 - lat0, 1e-6);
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
    // a scale bar of a round number of metres, at most a fifth of the width
    const double metresPerUnit = 111320.0 / scale;
    const double most = metresPerUnit * W / 5;
    double bar = 1;
    while (bar * 10 <= most) bar *= 10;
    if (bar * 5 <= most)
        bar *= 5;
    else if (bar * 2 <= most)
        bar *= 2;
    page += "<line class=\"bar\" x1=\"16\" y1=\"364\" x2=\"" + Fixed(16 + bar / metresPerUnit, 1) +
            "\" y2=\"364\"/><text x=\"16\" y=\"356\">" + (bar >= 1000 ? Num(bar / 1000) + " km" : Num(bar) + " m") +
            "</text>";
    // the end first, so that a round trip's start stays on top
    auto mark = [&](const Point &p, const char *what) {
        const double x = X(p.x), y = Y(p.v);
        const bool square = std::strcmp(what, "end") == 0;
        page += square ? "<rect class=\"end\" x=\"" + Fixed(x - 6, 1) + "\" y=\"" + Fixed(y - 6, 1) +
                             "\" width=\"12\" height=\"12\">"
                       : "<circle class=\"start\" cx=\"" + Fixed(x, 1) + "\" cy=\"" + Fixed(y, 1) + "\" r=\"7\">";
        page += std::string("<title>") + what + "</title>" + (square ? "</rect>" : "</circle>");
        const bool left = x > W - 70;  // keep the word inside the plane
        page += "<text class=\"label\" x=\"" + Fixed(left ? x - 11 : x + 11, 1) + "\" y=\"" + Fixed(y + 4, 1) + "\"" +
                (left ? " text-anchor=\"end\"" : "") + ">" + what + "</text>";
    };
    mark(pts.back(), "end");
    mark(pts.front(), "start");
    page += "</svg><p class=\"note\">" + std::to_string(track_.size()) + " positions, longitude " + Fixed(lon0, 5) +
            " to " + Fixed(lon1, 5) + ", latitude " + Fixed(lat0, 5) + " to " + Fixed(lat1, 5) +
            " (degrees); start ● end ■.</p></section>\n";
}

std::string Rate(long n, double seconds) {
    if (seconds <= 0) return "";
    return Fixed(static_cast<double>(n) / seconds, 3);
}

// The cards at the top into `page`, the drops and gaps beside the track
// into `side`, the tables of counts into `tables`.
void Collector::WriteSummary(std::string &page, std::string &side, std::string &tables) const {
    const TextDecoder::Counts c = decoder_.counts();
    const double span = haveTime_ ? last_ - first_ : 0;
    long inRead = 0, outRead = 0;
    for (const auto &[k, v] : perId_) (k.first == Dir::Out ? outRead : inRead) += v.read;

    page += "<section class=\"cards\">";
    auto card = [&](const std::string &label, const std::string &value, const std::string &figure,
                    const std::string &sub) {
        page += "<div class=\"card\"><div class=\"label\">" + label + "</div><div class=\"value\"" +
                (figure.empty() ? "" : " data-figure=\"" + figure + "\"") + ">" + value + "</div>" +
                (sub.empty() ? "" : "<div class=\"sub\">" + sub + "</div>") + "</div>";
    };
    if (haveTime_)
        card("span", Html(Duration(span)), "", Html(UtcTime(first_)) + "<br>to " + Html(UtcTime(last_)));
    else
        card("span", "untimed", "", "no times in the capture: charts run over the line number");
    card("lines read", std::to_string(lines_), "lines", "");
    card("messages read", std::to_string(c.read), "read",
         std::to_string(inRead) + " in, " + std::to_string(outRead) + " out");
    card("delivered", std::to_string(c.delivered), "delivered", "in: reached a callback; out: as built");
    card("dropped", std::to_string(c.dropped), "dropped", c.dropped ? "each one among the events" : "");
    card("gaps", timed_ ? std::to_string(gaps_.size()) : "—", "gaps",
         timed_ ? "silences in guidance, speed, positioning, heartbeat" : "untimed: not measured");
    page += "</section>\n";

    // decode's summary, figure for figure
    std::string &t = side;
    t += "<section class=\"chart side\"><h3>Drops by reason</h3><table class=\"decode\"><thead><tr><th>reason</th><th>texts</th></tr></thead><tbody>";
    bool anyDrop = false;
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r) {
        if (!c.byReason[r]) continue;
        anyDrop = true;
        const char *words = ReasonWords(static_cast<Reason>(r));
        t += "<tr data-reason=\"" + Html(words) + "\"><td>" + Html(words) + "</td><td class=\"n\">" +
                std::to_string(c.byReason[r]) + "</td></tr>";
    }
    if (!anyDrop) t += "<tr><td colspan=\"2\" class=\"none\">none</td></tr>";
    t += "</tbody></table>";

    t += "<h3>Gaps</h3>";
    if (!timed_) {
        t += "<p class=\"none\">The capture has no times, so silences cannot be measured.</p>";
    } else {
        t += "<table><thead><tr><th>stream</th><th>silent from</th><th>for</th></tr></thead><tbody>";
        for (const Gap &g : gaps_)
            t += "<tr><td>" + std::string(g.stream) + "</td><td>" + Html(UtcTime(g.begin)) + "</td><td class=\"n\">" +
                    Html(Duration(g.length)) + "</td></tr>";
        if (gaps_.empty()) t += "<tr><td colspan=\"3\" class=\"none\">none</td></tr>";
        t += "</tbody></table>";
    }
    t += "<p class=\"note\">A gap is a silence longer than --gap (" + Html(Num(gap_)) +
         " s) and than twice the stream's usual interval. ";
    for (std::size_t s = 0; s < std::size(kStreams); ++s) {
        t += std::string(s ? "; " : "") + kStreams[s].name + " (" + std::to_string(kStreams[s].lo);
        if (kStreams[s].hi != kStreams[s].lo) t += "-" + std::to_string(kStreams[s].hi);
        t += ")";
        if (!timed_) continue;
        if (heardAt_[s].empty())
            t += " never heard";
        else if (usual_[s] > 0)
            t += " every " + Fixed(usual_[s], 1) + " s as a rule, gaps over " + Fixed(threshold_[s], 1) + " s";
    }
    t += ".</p></section>\n";

    std::string &u = tables;
    u += "<section class=\"tables\"><div><h3>Deliveries per handler and builder</h3><table class=\"decode\"><thead>"
         "<tr><th>name</th><th>texts</th></tr></thead><tbody>";
    for (const auto &[h, n] : c.names)
        u += "<tr data-handler=\"" + Html(h) + "\"><td>" + Html(h) + "</td><td class=\"n\">" + std::to_string(n) +
             "</td></tr>";
    u += "</tbody></table></div>";
    u += "<div><h3>Messages per identifier</h3><table class=\"ids\"><thead><tr><th>dir</th><th>id</th><th>name</th>"
            "<th>read</th><th>delivered</th><th>dropped</th><th>per second</th></tr></thead><tbody>";
    for (const auto &[k, v] : perId_) {
        const char *name = k.second == 0 ? "(no identifier)"
                           : k.first == Dir::In ? InboundName(k.second)
                                                : OutboundName(k.second);
        u += std::string("<tr") + (v.dropped ? " class=\"bad\"" : "") + "><td>" + capture::DirName(k.first) +
                "</td><td>" + (k.second ? std::to_string(k.second) : "") + "</td><td>" + Html(name ? name : "(unknown)") +
                "</td><td class=\"n\">" + std::to_string(v.read) + "</td><td class=\"n\">" +
                std::to_string(v.delivered) + "</td><td class=\"n\">" + std::to_string(v.dropped) +
                "</td><td class=\"n\">" + Rate(v.read, span) +
                "</td></tr>";
    }
    u += "</tbody></table></div></section>\n";
}

void Collector::WriteEvents(std::string &data) const {
    Out o(Out::Form::Json);
    o.BeginArray();
    for (const Event &e : events_) {
        o.BeginArray();
        o.Real(e.x);
        o.Text(e.file);
        o.Int(e.line);
        o.Text(capture::DirName(e.dir));
        o.Int(e.id);
        o.Text(e.what);
        o.Text(e.name);
        o.Text(e.values);
        o.Text(Visible(e.raw));
        o.EndArray();
    }
    o.EndArray();
    data += o.str();
}

void Collector::Write(std::string &page, const std::vector<std::string> &files, const std::string &dygraphsJs,
                      const std::string &dygraphsCss) const {
    const EmbeddedFile *js = FindEmbedded("report.js");
    const EmbeddedFile *css = FindEmbedded("report.css");
    const std::string scripts[2] = {"\n" + dygraphsJs + "\n", "\n" + std::string(js->data, js->size)};
    std::string title = "aprotocol report: ";
    for (std::size_t i = 0; i < files.size(); ++i) title += (i ? ", " : "") + files[i];

    page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           // only the page's own two scripts may run, by their hashes: no
           // other script element, no inline handler, nothing from outside
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src " +
           ScriptHash(scripts[0]) + " " + ScriptHash(scripts[1]) + "; style-src 'unsafe-inline'; img-src data:\">"
           "<title>" + Html(title) + "</title>\n<style>\n" + dygraphsCss + "\n" + std::string(css->data, css->size) +
           "</style>\n</head><body>\n<header><h1>" + Html(title) + "</h1><p>";
    if (!timed_)
        page += "<strong>This capture has no times: the charts run over the line number</strong> (x axis), and "
                "gaps and rates cannot be measured. Drag across a chart to zoom, double-click to zoom out.";
    else
        page += "Times in UTC. Drag across a chart to zoom, double-click to zoom out.";
    page += "</p></header>\n<main>\n";
    std::string side, tables;
    WriteSummary(page, side, tables);

    std::string data = "{\"timed\":" + std::string(timed_ ? "true" : "false") + ",\"charts\":[";
    page += "<section class=\"charts\">\n";
    WriteChart(page, speed_, data);
    WriteChart(page, route_, data);
    WriteChart(page, sats_, data);
    WriteChart(page, LinkChart(), data);
    WriteTrack(page);
    page += side + "</section>\n" + tables;
    data += "],\"events\":";
    WriteEvents(data);
    data += '}';

    page += "<section class=\"events\"><h3>Events (<span data-figure=\"events\">" + std::to_string(events_.size()) +
            "</span>)</h3><p class=\"note\">Guidance, navigation status and operation, foreground, searches, destination, "
            "account, version and UUID messages, road changes, and every drop, in capture order. Click a row for "
            "its values whole and its raw text. <label>Filter: <input id=\"filter\" type=\"search\" placeholder=\"text in any column\"></label></p>"
            "<table id=\"events\"><thead><tr><th>" + std::string(timed_ ? "time" : "line") +
            "</th><th>dir</th><th>id</th><th>event</th><th>name</th><th>values</th></tr></thead><tbody></tbody></table>"
            "<p class=\"more\"><span id=\"events-shown\"></span> <button id=\"events-more\" type=\"button\"></button> "
            "<button id=\"events-all\" type=\"button\"></button></p></section>\n";
    page += "</main>\n<script type=\"application/json\" id=\"report-data\">" + ScriptSafe(data) + "</script>\n";
    page += "<script>" + scripts[0] + "</script>\n<script>" + scripts[1] + "</script>\n";
    page += "</body></html>\n";
}

std::string ReadWhole(const std::string &path, const char *package) {
    try {
        return capture::ReadFile(path);
    } catch (const ToolError &e) {
        throw ToolError(e.code(), std::string(e.what()) + " (the charts come from Debian's " + package +
                                      " package: apt-get install " + package + ")");
    }
}

// Inlined into a <script> or <style> element, a file must not close it.
void CheckInlinable(const std::string &text, const std::string &path, const char *element) {
    std::string lower(text);
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find(std::string("</") + element) != std::string::npos || lower.find("<!--") != std::string::npos)
        throw ToolError(kInput, path + " holds \"</" + element + "\" or \"<!--\" and cannot be inlined into the page");
}

}  // namespace

struct ReportOptions {
    std::vector<std::string> files;  // "-" for standard input
    std::string output;
    double gap = 3;                  // seconds of silence that count as a gap
    std::string dygraphs = "/usr/share/javascript/dygraphs";  // where libjs-dygraphs installs it
};

int RunReport(const ReportOptions &options) {
    const std::string jsPath = options.dygraphs + "/dygraph.min.js";
    const std::string cssPath = options.dygraphs + "/dygraph.min.css";
    const std::string js = ReadWhole(jsPath, "libjs-dygraphs");
    const std::string css = ReadWhole(cssPath, "libjs-dygraphs");
    CheckInlinable(js, jsPath, "script");
    CheckInlinable(css, cssPath, "style");

    int rc = kOk, stopped = 0;
    std::string page;
    {
        TextDecoder d(false, false);
        Collector c(d, options.gap);
        // the library's own lines (a receipt per NMEA sentence) would bury
        // the terminal on a day's capture; the page is the output
        StderrLog log(kNoLibraryLog);
        // Ctrl-C ends the reading, and the page shows what was read
        const channel::StopSignals signals(false);
        rc = ReadCaptures(d, CaptureSources{options.files}, signals);
        c.Done();
        if (signals.Stopped()) {
            std::fputs("aprotocol: interrupted; the page shows what was read\n", stderr);
            stopped = signals.Interrupted() ? kInterrupted : 128 + signals.Signal();
        }
        c.Write(page, options.files, js, css);
    }
    // A file is written whole or not at all (a page cut short would still
    // open, showing less than there was); a device or pipe is written as it is.
    struct stat st {};
    if (::stat(options.output.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::FILE *out = std::fopen(options.output.c_str(), "wb");
        const bool ok = out && std::fwrite(page.data(), 1, page.size(), out) == page.size();
        if (out == nullptr || std::fclose(out) != 0 || !ok)
            throw ToolError(kInput, "cannot write " + options.output + ": " + std::strerror(errno));
        return stopped ? stopped : rc;
    }
    const std::string tmp = options.output + ".part";
    std::FILE *out = std::fopen(tmp.c_str(), "wb");
    if (out == nullptr) throw ToolError(kInput, "cannot write " + options.output + ": " + std::strerror(errno));
    const bool wrote = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    if (std::fclose(out) != 0 || !wrote || std::rename(tmp.c_str(), options.output.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(tmp.c_str());
        throw ToolError(kInput, "cannot write " + options.output + ": " + why);
    }
    return stopped ? stopped : rc;
}

Command AddReport(CLI::App &tool) {
    auto o = std::make_shared<ReportOptions>();
    CLI::App *rep = tool.add_subcommand(
        "report", "Write one self-contained HTML page that shows captures: summary, charts, track and events.");
    rep->add_option("CAPTURE", o->files, "Captures to read, as decode reads them; - reads standard input.")
        ->required()
        ->type_name("FILE");
    rep->add_option("-o,--output", o->output, "The HTML file to write.")->required()->type_name("FILE");
    rep->add_option("--gap", o->gap,
                    "Seconds of silence in a stream (guidance, speed, positioning, heartbeat) that count as a gap "
                    "(default 3; and longer than twice the stream's usual interval).")
        ->check(CLI::Range(0.0, 1e9))
        ->type_name("SECONDS");
    rep->add_option("--dygraphs", o->dygraphs,
                    "Directory of dygraph.min.js and dygraph.min.css, inlined into the page (default "
                    "/usr/share/javascript/dygraphs, from Debian's libjs-dygraphs).")
        ->type_name("DIR");
    return {rep, [o] { return RunReport(*o); }};
}

}  // namespace aptool
