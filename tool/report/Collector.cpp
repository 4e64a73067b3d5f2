#include "report/Collector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "report/Nmea.h"
#include "text/OutputLine.h"

namespace aptool::report {

using capture::Dir;

namespace {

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

}  // namespace

const char *EventOf(int id) {
    for (const EventKind &e : kEvents)
        if (e.id == id) return e.what;
    return nullptr;
}

Chart MakeChart(const char *id, const char *title, const char *y, const char *y2, std::vector<Series> series) {
    Chart c;
    c.id = id;
    c.title = title;
    c.y = y;
    c.y2 = y2;
    c.series = std::move(series);
    return c;
}

Collector::Collector(double gap) {
    f_.gap = gap;
    f_.speed = MakeChart("speed", "Vehicle speed", "km/h", "", {{"30606 speed (application)"}, {"40106 speed (head unit)"}});
    f_.route = MakeChart("route", "Route (30409)", "metres", "seconds",
                         {{"remaining distance"}, {"next manoeuvre"}, {"remaining time", true}});
    f_.sats = MakeChart("satellites", "Positioning quality (30603)", "satellites", "dB-Hz",
                        {{"satellites"},
                         {"at 38 dB-Hz or more"},
                         {"at 40 dB-Hz or more"},
                         {"mean signal", true},
                         {"best signal", true}});
}

void Collector::Take(const DecodedLine &l) {
    ++f_.lines;
    if (l.kind == DecodedLine::Kind::Skipped) return;
    if (l.Timed()) {
        if (!f_.timed) Retime(l.time);
        f_.timed = true;
        clock_ = l.time;
        if (!f_.haveTime || l.time < f_.first) f_.first = l.time;
        if (!f_.haveTime || l.time > f_.last) f_.last = l.time;
        f_.haveTime = true;
    }
    // an untimed line, or one before the first time, stands at its line number
    x_ = f_.timed ? clock_ : static_cast<double>(f_.lines);
    (l.dir == Dir::In ? f_.inX : f_.outX).push_back(x_);
    IdCounts &c = f_.perId[{l.dir, l.id}];
    ++c.read;
    if (l.kind == DecodedLine::Kind::Delivered) {
        ++c.delivered;
        for (const Delivery &d : l.deliveries) Delivered(l, d);
    } else {
        ++c.dropped;
        Dropped(l);
    }
}

// The lines before a capture's first time stand at that time.
void Collector::Retime(double t) {
    for (Chart *c : {&f_.speed, &f_.route, &f_.sats})
        for (Series &s : c->series)
            for (Point &p : s.pts) p.x = t;
    for (std::vector<double> *v : {&f_.inX, &f_.outX}) std::fill(v->begin(), v->end(), t);
    for (Event &e : f_.events) e.x = t;
}

void Collector::AddEvent(const DecodedLine &l, int id, std::string what, const char *name, std::string values) {
    f_.events.push_back({x_, l.line, std::string(l.source), l.dir, id, std::move(what), name ? name : "",
                         std::move(values), std::string(l.raw)});
}

void Collector::Add(Series &s, double v) {
    if (std::isfinite(v)) s.pts.push_back({x_, v});
}

void Collector::Dropped(const DecodedLine &l) {
    AddEvent(l, -1, std::string("dropped: ") + ReasonWords(l.drop.reason), "", l.drop.why);
}

void Collector::Delivered(const DecodedLine &l, const Delivery &d) {
    const int id = l.id;
    if (const char *what = EventOf(id)) AddEvent(l, id, what, d.name, d.values.Json());
    if (l.dir == Dir::Out) {
        if (id == 40106) Add(f_.speed.series[1], d.values.Member("Speed").Number());
        return;
    }
    if (f_.timed)
        if (const std::size_t s = StreamOf(id); s < kStreamCount) f_.heardAt[s].push_back(x_);
    switch (id) {
        case 30606: Add(f_.speed.series[0], d.values.Member("speed").Number()); break;
        case 30409: Guidance(l, d); break;
        case 30603: Satellites(d.values.Member("info")); break;
        case 30600: {
            const Value nmea = d.values.Member("nmea");
            double lon = 0, lat = 0;
            if (nmea.kind() == Value::Kind::Text && NmeaPosition(nmea.Text(), lon, lat)) f_.track.push_back({lon, lat});
            break;
        }
        default: break;
    }
}

void Collector::Guidance(const DecodedLine &l, const Delivery &d) {
    const Value info = d.values.Member("info");
    Add(f_.route.series[0], info.Member("u32TotalRemainDis").Number());
    Add(f_.route.series[1], info.Member("u32SegmentRemainDis").Number());
    Add(f_.route.series[2], info.Member("u32TotalArrivalTime").Number());
    const Value road = info.Member("szCurRoadName");
    if (road.kind() != Value::Kind::Text || (haveRoad_ && road.Text() == road_)) return;
    haveRoad_ = true;
    road_ = road.Text();
    Out o(Out::Form::Json);
    o.BeginObject();
    o.Key("szCurRoadName");
    o.Text(road_);
    o.EndObject();
    AddEvent(l, l.id, "road", d.name, o.str());
}

void Collector::Satellites(Value info) {
    Add(f_.sats.series[0], info.Member("n32Total").Number());
    Add(f_.sats.series[1], info.Member("n32Cnt38db").Number());
    Add(f_.sats.series[2], info.Member("n32Cnt40db").Number());
    double sum = 0, best = 0;
    int n = 0;
    for (Value e = info.Member("stData").First(); e; e = e.Next()) {
        const double cno = e.Member("n32CNo").Number();
        if (std::isfinite(cno) && cno > 0) {
            sum += cno;
            best = std::max(best, cno);
            ++n;
        }
    }
    if (n > 0) {
        Add(f_.sats.series[3], sum / n);
        Add(f_.sats.series[4], best);
    }
}

// A stream's silence is a gap when it is longer than --gap and than twice
// the stream's usual interval (the median), so that a heartbeat sent every
// five seconds does not make a gap of every beat.
void Collector::Done() {
    for (std::size_t s = 0; s < kStreamCount; ++s) {
        const std::vector<double> &at = f_.heardAt[s];
        std::vector<double> steps;
        for (std::size_t i = 1; i < at.size(); ++i) steps.push_back(at[i] - at[i - 1]);
        if (steps.empty()) {
            f_.threshold[s] = f_.gap;
            continue;
        }
        std::vector<double> sorted = steps;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        f_.usual[s] = sorted[sorted.size() / 2];
        f_.threshold[s] = std::max(f_.gap, 2 * f_.usual[s]);
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i] > f_.threshold[s]) f_.gaps.push_back({kStreams[s].name, at[i], steps[i]});
    }
    std::sort(f_.gaps.begin(), f_.gaps.end(), [](const Gap &a, const Gap &b) { return a.begin < b.begin; });
}

}  // namespace aptool::report
