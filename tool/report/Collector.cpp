#include "report/Collector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "report/Nmea.h"
#include "report/Thin.h"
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
    if (!p_ || p_->f.files[0] != l.source) {
        parts_.emplace_back();
        p_ = &parts_.back();
        p_->f.files.emplace_back(l.source);
        p_->f.speed = f_.speed, p_->f.route = f_.route, p_->f.sats = f_.sats;
    }
    Findings &f = p_->f;
    ++f.lines;
    if (l.kind == DecodedLine::Kind::Skipped) return;
    if (l.Timed() && std::isfinite(l.time)) Clock(*p_, l);
    // an untimed line, or one before the first time, stands at its line number
    x_ = f.timed ? p_->clock + p_->offset : static_cast<double>(f.lines);
    (l.dir == Dir::In ? f.inX : f.outX).push_back(x_);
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

bool Collector::Add(std::string_view saved) {
    if (!LoadParts(saved, f_, parts_)) return false;
    // the parts may have moved; the last one goes on as if read here
    p_ = parts_.empty() ? nullptr : &parts_.back();
    return true;
}

// A jump back, or forward by more than kClockStep, starts a stretch right
// after the one before it on the axis.
void Collector::Clock(Part &p, const DecodedLine &l) {
    Findings &f = p.f;
    const double t = l.time;
    if (!f.timed) {
        Retime(t);
        f.stretches.push_back({t, t, 0, l.line, false, t});
        f.firstX = t;
    } else if (t < p.clock || t - p.clock > kClockStep) {
        const double at = p.clock + p.offset;
        p.offset = at - t;
        f.stretches.push_back({at, t, 0, l.line, true, p.clock});
    }
    p.clock = t;
    f.lastX = t + p.offset;
    if (!f.haveTime || t < f.first) f.first = t;
    if (!f.haveTime || t > f.last) f.last = t;
    f.timed = f.haveTime = true;
}

// The lines before a capture's first time stand at that time.
void Collector::Retime(double t) {
    Findings &f = p_->f;
    for (Chart *c : {&f.speed, &f.route, &f.sats})
        for (Series &s : c->series)
            for (Point &p : s.pts) p.x = t;
    for (std::vector<double> *v : {&f.inX, &f.outX}) std::fill(v->begin(), v->end(), t);
    for (Event &e : f.events) e.x = e.t = t;
}

namespace {

// At most kEventText bytes of `s`, not cutting a UTF-8 character.
std::string Cut(std::string_view s, bool &cut) {
    if (s.size() <= kEventText) return std::string(s);
    cut = true;
    std::size_t n = kEventText;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return std::string(s.substr(0, n));
}

}  // namespace

void Collector::AddEvent(const DecodedLine &l, int id, std::string what, const char *name, std::string values) {
    Findings &f = p_->f;
    if (f.eventsSeen++ >= static_cast<long>(kEventsListed)) return;
    bool cut = false;
    f.events.push_back({x_, f.timed ? p_->clock : NAN, 0, l.line, l.dir, id, std::move(what), name ? name : "",
                        Cut(values, cut), Cut(l.raw, cut), false});
    f.events.back().cut = cut;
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
        if (id == 40106) Add(p_->f.speed.series[1], d.values.Member("Speed").Number());
        return;
    }
    Findings &f = p_->f;
    if (f.timed)
        if (const std::size_t s = StreamOf(id); s < kStreamCount) f.heardAt[s].push_back(x_);
    switch (id) {
        case 30606: Add(f.speed.series[0], d.values.Member("speed").Number()); break;
        case 30409: Guidance(l, d); break;
        case 30603: Satellites(d.values.Member("info")); break;
        case 30600: {
            const Value nmea = d.values.Member("nmea");
            double lon = 0, lat = 0;
            if (nmea.kind() == Value::Kind::Text && NmeaPosition(nmea.Text(), lon, lat)) f.track.push_back({lon, lat});
            break;
        }
        default: break;
    }
}

void Collector::Guidance(const DecodedLine &l, const Delivery &d) {
    const Value info = d.values.Member("info");
    Chart &route = p_->f.route;
    Add(route.series[0], info.Member("u32TotalRemainDis").Number());
    Add(route.series[1], info.Member("u32SegmentRemainDis").Number());
    Add(route.series[2], info.Member("u32TotalArrivalTime").Number());
    const Value road = info.Member("szCurRoadName");
    if (road.kind() != Value::Kind::Text || (p_->haveRoad && road.Text() == p_->road)) return;
    p_->haveRoad = true;
    p_->road = road.Text();
    Out o(Out::Form::Json);
    o.BeginObject();
    o.Key("szCurRoadName");
    o.Text(p_->road);
    o.EndObject();
    AddEvent(l, l.id, "road", d.name, o.str());
}

void Collector::Satellites(Value info) {
    Chart &sats = p_->f.sats;
    Add(sats.series[0], info.Member("n32Total").Number());
    Add(sats.series[1], info.Member("n32Cnt38db").Number());
    Add(sats.series[2], info.Member("n32Cnt40db").Number());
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
        Add(sats.series[3], sum / n);
        Add(sats.series[4], best);
    }
}

namespace {

template <class T, class F>
void Append(std::vector<T> &to, std::vector<T> &from, F &&place) {
    for (T &e : from) {
        place(e);
        to.push_back(std::move(e));
    }
    std::vector<T>().swap(from);
}

}  // namespace

// The captures in time order (a timed one by its latest time, the untimed
// ones after them, then by name), so that the page is the same for any order
// of the same files; each laid out after the one before it.
void Collector::Done() {
    std::vector<Part *> order;
    for (Part &p : parts_) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Part *a, const Part *b) {
        if (a->f.timed != b->f.timed) return a->f.timed;
        if (a->f.timed && a->f.last != b->f.last) return a->f.last < b->f.last;
        return a->f.files[0] < b->f.files[0];
    });
    for (const Part &p : parts_) f_.timed = f_.timed || p.f.timed;
    std::vector<std::pair<double, double>> silences[kStreamCount];
    double end = -HUGE_VAL;
    long lines = 0;
    for (Part *p : order) {
        LayOut(*p, end, lines);
        for (std::size_t s = 0; s < kStreamCount; ++s) {
            const std::vector<double> &at = p->f.heardAt[s];
            // not across captures: between them nothing was recorded
            for (std::size_t i = 1; i < at.size(); ++i) silences[s].push_back({at[i - 1], at[i] - at[i - 1]});
            f_.heardAt[s].insert(f_.heardAt[s].end(), at.begin(), at.end());
        }
    }
    parts_.clear();
    p_ = nullptr;
    // The charts and rates take their rows in the order of x. A capture
    // whose clock steps more than once, back and forth within a second,
    // can leave a point behind the one before it; it is put in its place
    // rather than lost or drawn backwards.
    const auto byX = [](const Point &a, const Point &b) { return a.x < b.x; };
    for (Chart *c : {&f_.speed, &f_.route, &f_.sats})
        for (Series &s : c->series) std::stable_sort(s.pts.begin(), s.pts.end(), byX);
    for (std::vector<double> *v : {&f_.inX, &f_.outX}) std::stable_sort(v->begin(), v->end());
    Gaps(silences);
}

// The part's axis moved to follow what is laid out before it (up to `end`):
// a timed capture keeps its times unless it overlaps, an untimed one stands
// at the end of the timed ones, or follows the lines before it in a report
// with no times at all.
void Collector::LayOut(Part &p, double &end, long &lines) {
    Findings &f = p.f;
    const int file = static_cast<int>(f_.files.size());
    f_.files.push_back(f.files[0]);
    double shift = 0;
    if (f.timed && end > f.firstX) shift = end - f.firstX;
    const bool stand = !f.timed && f_.timed;
    if (!f_.timed) shift = static_cast<double>(lines);
    const double at = end == -HUGE_VAL ? 0 : end;
    auto place = [&](double x) { return stand ? at : x + shift; };
    for (Stretch &s : f.stretches) {
        s.x = place(s.x), s.file = file;
        f_.stretches.push_back(s);
    }
    if (f.timed) {
        if (!f_.haveTime || f.first < f_.first) f_.first = f.first;
        if (!f_.haveTime || f.last > f_.last) f_.last = f.last;
        if (!f_.haveTime) f_.firstX = place(f.firstX);
        f_.lastX = place(f.lastX);
        f_.haveTime = true;
        end = f_.lastX;
    }
    lines += f.lines;
    Chart *mine[] = {&f.speed, &f.route, &f.sats}, *all[] = {&f_.speed, &f_.route, &f_.sats};
    for (std::size_t c = 0; c < std::size(mine); ++c)
        for (std::size_t s = 0; s < mine[c]->series.size(); ++s)
            Append(all[c]->series[s].pts, mine[c]->series[s].pts, [&](Point &pt) { pt.x = place(pt.x); });
    Append(f_.inX, f.inX, [&](double &x) { x = place(x); });
    Append(f_.outX, f.outX, [&](double &x) { x = place(x); });
    for (std::vector<double> &h : f.heardAt)
        for (double &x : h) x = place(x);
    f_.track.insert(f_.track.end(), f.track.begin(), f.track.end());
    f_.eventsSeen += f.eventsSeen;
    for (Event &e : f.events) {
        if (f_.events.size() >= kEventsListed) break;
        e.x = place(e.x), e.file = file;
        f_.events.push_back(std::move(e));
    }
}

// A stream's silence is a gap when it is longer than its GapThreshold.
void Collector::Gaps(const std::vector<std::pair<double, double>> (&silences)[kStreamCount]) {
    for (std::size_t s = 0; s < kStreamCount; ++s) {
        const std::vector<std::pair<double, double>> &steps = silences[s];
        if (steps.empty()) {
            f_.threshold[s] = f_.gap;
            continue;
        }
        std::vector<double> lengths;
        for (const auto &st : steps) lengths.push_back(st.second);
        f_.usual[s] = UsualInterval(std::move(lengths));
        f_.threshold[s] = GapThreshold(f_.usual[s], f_.gap);
        for (const auto &st : steps)
            if (st.second > f_.threshold[s]) f_.gaps.push_back({kStreams[s].name, st.first, st.second});
    }
    std::sort(f_.gaps.begin(), f_.gaps.end(), [](const Gap &a, const Gap &b) { return a.begin < b.begin; });
}

double TimeAt(const Findings &f, double x) {
    auto it = std::upper_bound(f.stretches.begin(), f.stretches.end(), x,
                               [](double v, const Stretch &s) { return v < s.x; });
    if (it == f.stretches.begin()) return it == f.stretches.end() ? x : it->t - (it->x - x);
    --it;
    return it->t + (x - it->x);
}

}  // namespace aptool::report
