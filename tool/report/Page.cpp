/*
 * Builds the whole report as one string of HTML, with styles, scripts and data inlined.
 * ReadDygraphs loads the chart library's two files, and WritePage takes their text with the
 * findings and counts. WritePage grows two strings side by side: the markup, and a JSON object
 * holding charts, events, file names and stretches, which goes into the page near its end. The
 * helpers append to the string they are given, so the order of calls is the order on the page;
 * WriteHead assigns instead and has to come first.
 */
#include "report/Page.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bind/Index.h"
#include "io/Capture.h"
#include "io/Embedded.h"
#include "report/Charts.h"
#include "report/Markup.h"
#include "text/Error.h"
#include "text/OutputLine.h"
#include "text/ValueTree.h"

namespace aptool::report {

using capture::Dir;

namespace {

std::string Rate(long n, double seconds) {
    // A capture without times, or one whose times all fall on one instant, has a span of 0; its
    // rate cell stays empty instead of dividing by zero.
    if (seconds <= 0) return "";
    return Fixed(static_cast<double>(n) / seconds, 3);
}

// The time the captures cover on the axis: clock steps count for nothing.
double Span(const Findings &f) { return f.haveTime ? f.lastX - f.firstX : 0; }

// Each clock step in words, the file named when there are several.
void WriteSteps(std::string &page, const Findings &f) {
    std::size_t n = 0;
    // `step` is a bool and adds 0 or 1, so n counts the stretches that begin with a clock step.
    for (const Stretch &s : f.stretches) n += s.step;
    if (n == 0) return;
    page += "<section class=\"steps\"><h3>Clock steps (<span data-figure=\"steps\">" + std::to_string(n) +
            "</span>)</h3><p class=\"note\">A jump back, or forward by more than an hour, is a clock step: the "
            "charts place the stretch after it right after the one before, marked by a dashed line, and it is "
            "neither a gap nor a span of time.</p><ul>";
    std::size_t listed = 0;
    for (const Stretch &s : f.stretches) {
        if (!s.step) continue;
        // The list stops after 100 entries: with 130 steps the 101st pass writes "and 30 more" and
        // leaves the loop. The heading still gives the full number.
        if (++listed > 100) {
            page += "<li>and " + std::to_string(n - 100) + " more</li>";
            break;
        }
        page += std::string("<li>clock stepped ") + (s.t < s.from ? "back" : "forward") + " at line " +
                std::to_string(s.line) + (f.files.size() > 1 ? " of " + Html(f.files[static_cast<std::size_t>(s.file)]) : "") +
                ": from " + Html(UtcTime(s.from)) + " to " + Html(UtcTime(s.t)) + " (" +
                Html(Duration(std::fabs(s.t - s.from))) + (s.t < s.from ? " back" : " forward") + ")</li>";
    }
    page += "</ul></section>\n";
}

// The cards at the top.
void WriteCards(std::string &page, const Findings &f, const Tally::Counts &c) {
    long inRead = 0, outRead = 0;
    // The conditional yields a reference to one of the two sums, so each identifier's count is
    // added to its own direction's total.
    for (const auto &[k, v] : f.perId) (k.first == Dir::Out ? outRead : inRead) += v.read;
    page += "<section class=\"cards\">";
    // Label, value and sub go in as markup, unescaped, because some subs hold "<br>". A caller
    // passing text has to put it through Html first. An empty figure leaves out the data-figure
    // attribute, an empty sub its whole element.
    auto card = [&](const std::string &label, const std::string &value, const std::string &figure,
                    const std::string &sub) {
        page += "<div class=\"card\"><div class=\"label\">" + label + "</div><div class=\"value\"" +
                (figure.empty() ? "" : " data-figure=\"" + figure + "\"") + ">" + value + "</div>" +
                (sub.empty() ? "" : "<div class=\"sub\">" + sub + "</div>") + "</div>";
    };
    // The duration is measured on the axis while the two times below it are clock times, so after
    // a clock step it need not equal their difference.
    if (f.haveTime)
        card("span", Html(Duration(Span(f))), "",
             Html(UtcTime(TimeAt(f, f.firstX))) + "<br>to " + Html(UtcTime(TimeAt(f, f.lastX))) +
                 (f.files.size() > 1 ? "<br>" + std::to_string(f.files.size()) + " captures" : ""));
    else
        card("span", "untimed", "", "no times in the capture: charts run over the line number");
    card("lines read", std::to_string(f.lines), "lines", "");
    card("messages read", std::to_string(c.read), "read",
         std::to_string(inRead) + " in, " + std::to_string(outRead) + " out");
    card("delivered", std::to_string(c.delivered), "delivered", "in: reached a callback; out: as built");
    card("dropped", std::to_string(c.dropped), "dropped", c.dropped ? "each one among the events" : "");
    // Without times a dash stands here, since "0" would claim that silences had been looked for
    // and none found.
    card("gaps", f.timed ? std::to_string(f.gaps.size()) : "—", "gaps",
         f.timed ? "silences in guidance, speed, positioning, heartbeat" : "untimed: not measured");
    page += "</section>\n";
}

// Beside the track: decode's drops, figure for figure, and the gaps.
void WriteSide(std::string &t, const Findings &f, const Tally::Counts &c) {
    t += "<section class=\"chart side\"><h3>Drops by reason</h3><table class=\"decode\"><thead><tr><th>reason</th>"
         "<th>texts</th></tr></thead><tbody>";
    bool anyDrop = false;
    // The reasons' enum values serve as indices into byReason, from 0 up to kCount. Reasons
    // without a drop get no row, and a single "none" row stands in when every count is zero.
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
    if (!f.timed) {
        t += "<p class=\"none\">The capture has no times, so silences cannot be measured.</p>";
    } else {
        t += "<table><thead><tr><th>stream</th><th>silent from</th><th>for</th></tr></thead><tbody>";
        for (const Gap &g : f.gaps)
            t += "<tr><td>" + std::string(g.stream) + "</td><td>" + Html(UtcTime(TimeAt(f, g.begin))) + "</td><td class=\"n\">" +
                 Html(Duration(g.length)) + "</td></tr>";
        if (f.gaps.empty()) t += "<tr><td colspan=\"3\" class=\"none\">none</td></tr>";
        t += "</tbody></table>";
    }
    t += "<p class=\"note\">A gap is a silence longer than --gap (" + Html(Num(f.gap)) +
         " s) and than twice the stream's usual interval. ";
    // One index runs through kStreams, heardAt, usual and threshold alike, so the four have to
    // keep the same order. A stream is shown with its identifiers, as "lo-hi" when it has a range
    // and as one number when both ends are equal.
    for (std::size_t s = 0; s < kStreamCount; ++s) {
        t += std::string(s ? "; " : "") + kStreams[s].name + " (" + std::to_string(kStreams[s].lo);
        if (kStreams[s].hi != kStreams[s].lo) t += "-" + std::to_string(kStreams[s].hi);
        t += ")";
        if (!f.timed) continue;
        // A stream that was heard but has a usual interval of 0 gets neither text: there is no
        // rhythm to state, and only its name and identifiers appear.
        if (f.heardAt[s].empty())
            t += " never heard";
        else if (f.usual[s] > 0)
            t += " every " + Fixed(f.usual[s], 1) + " s as a rule, gaps over " + Fixed(f.threshold[s], 1) + " s";
    }
    t += ".</p></section>\n";
}

// The name of an identifier of a direction, as the catalogue has it.
const char *NameOf(Dir dir, int id) {
    // Each direction has its own catalogue, so the same number can be known in one and not in the
    // other. Null means the catalogue has no such identifier, and WriteTables shows it as
    // "(unknown)".
    if (dir == Dir::In) {
        const index::In *in = index::InboundById(id);
        return in ? in->row->handler : nullptr;
    }
    const index::Out *out = index::OutboundById(id);
    return out ? out->row->builder : nullptr;
}

// The tables of counts below the charts.
void WriteTables(std::string &u, const Findings &f, const Tally::Counts &c) {
    u += "<section class=\"tables\"><div><h3>Deliveries per handler and builder</h3><table class=\"decode\"><thead>"
         "<tr><th>name</th><th>texts</th></tr></thead><tbody>";
    for (const auto &[h, n] : c.names)
        u += "<tr data-handler=\"" + Html(h) + "\"><td>" + Html(h) + "</td><td class=\"n\">" + std::to_string(n) +
             "</td></tr>";
    u += "</tbody></table></div>";
    u += "<div><h3>Messages per identifier</h3><table class=\"ids\"><thead><tr><th>dir</th><th>id</th><th>name</th>"
         "<th>read</th><th>delivered</th><th>dropped</th><th>per second</th></tr></thead><tbody>";
    for (const auto &[k, v] : f.perId) {
        // Identifier 0 stands for a message without one: it is not looked up, and its id cell
        // stays empty.
        const char *name = k.second == 0 ? "(no identifier)" : NameOf(k.first, k.second);
        u += std::string("<tr") + (v.dropped ? " class=\"bad\"" : "") + "><td>" + capture::DirName(k.first) +
             "</td><td>" + (k.second ? std::to_string(k.second) : "") + "</td><td>" + Html(name ? name : "(unknown)") +
             "</td><td class=\"n\">" + std::to_string(v.read) + "</td><td class=\"n\">" + std::to_string(v.delivered) +
             "</td><td class=\"n\">" + std::to_string(v.dropped) + "</td><td class=\"n\">" + Rate(v.read, Span(f)) +
             "</td></tr>";
    }
    u += "</tbody></table></div></section>\n";
}

// The events, the captures' names and the stretches of steady clock.
void WriteEvents(std::string &data, const Findings &f) {
    // Three writers are used because each array is a complete JSON value of its own; the keys
    // between them are added by hand at the end. The events come first and without a key, since
    // WritePage has already written "events": in front of them.
    Out o(Out::Form::Json);
    o.BeginArray();
    // An event is an array without keys, so each value is known by its position alone: time, file,
    // line, direction, id, what, name, values, raw text, cut. Whatever reads the data has to
    // change together with this order.
    for (const Event &e : f.events) {
        o.BeginArray();
        // JSON has no NaN, so an event without a time carries null.
        if (std::isnan(e.t))
            o.Null();
        else
            o.Real(e.t);
        o.Int(e.file);
        o.Int(e.line);
        o.Text(capture::DirName(e.dir));
        o.Int(e.id);
        o.Text(e.what);
        o.Text(e.name);
        o.Text(e.values);
        // Raw bytes need not be valid UTF-8; Visible makes them so before they enter the JSON.
        o.Text(Visible(e.raw));
        o.Bool(e.cut);
        o.EndArray();
    }
    o.EndArray();
    Out files(Out::Form::Json);
    files.BeginArray();
    for (const std::string &file : f.files) files.Text(Visible(file));
    files.EndArray();
    Out stretches(Out::Form::Json);
    stretches.BeginArray();
    // A stretch gives its start twice, on the axis (x) and on the clock (t), so a position x
    // inside it can be turned back into a time as t + (x - s.x).
    for (const Stretch &s : f.stretches) {
        stretches.BeginArray();
        stretches.Real(s.x);
        stretches.Real(s.t);
        stretches.Bool(s.step);
        stretches.EndArray();
    }
    stretches.EndArray();
    data += o.str() + ",\"files\":" + files.str() + ",\"stretches\":" + stretches.str();
}

// The page's head, up to its main element.
void WriteHead(std::string &page, const std::string &title, const std::string (&scripts)[2], bool timed,
               const std::string &css) {
    page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           // only the page's own two scripts may run, by their hashes: no
           // other script element, no inline handler, nothing from outside
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src " +
           ScriptHash(scripts[0]) + " " + ScriptHash(scripts[1]) + "; style-src 'unsafe-inline'; img-src data:\">"
           "<title>" + Html(title) + "</title>\n<style>\n" + css + "</style>\n</head><body>\n<header><h1>" +
           Html(title) + "</h1><p>";
    if (!timed)
        page += "<strong>This capture has no times: the charts run over the line number</strong> (x axis), and "
                "gaps and rates cannot be measured. Drag across a chart to zoom, double-click to zoom out.";
    else
        page += "Times in UTC, each as its capture wrote it. Drag across a chart to zoom, double-click to zoom out.";
    page += "</p></header>\n<main>\n";
}

}  // namespace

std::string WritePage(const Findings &f, const Tally::Counts &counts, const std::vector<std::string> &files,
                      const std::string &dygraphsJs, const std::string &dygraphsCss) {
    const EmbeddedFile *js = FindEmbedded("report.js");
    const EmbeddedFile *css = FindEmbedded("report.css");
    // These exact strings are hashed into the policy by WriteHead and written between the script
    // tags at the end. The line breaks around them are part of the hashed text: changing a single
    // byte in one place only would make the browser refuse to run the script.
    const std::string scripts[2] = {"\n" + dygraphsJs + "\n", "\n" + std::string(js->data, js->size)};
    std::string title = "aprotocol report: ";
    // Two captures "a.log" and "b.log" give "aprotocol report: a.log, b.log". The title is still
    // plain text here; WriteHead escapes it for both places it appears in.
    for (std::size_t i = 0; i < files.size(); ++i) title += (i ? ", " : "") + files[i];

    std::string page;
    WriteHead(page, title, scripts, f.timed, dygraphsCss + "\n" + std::string(css->data, css->size));
    // Built apart because they belong further down: `side` goes inside the charts section after
    // the track, `tables` after that section.
    std::string side, tables;
    WriteCards(page, f, counts);
    WriteSteps(page, f);
    WriteSide(side, f, counts);
    WriteTables(tables, f, counts);

    // The JSON object is opened here and stays incomplete while the charts are written; its array
    // is closed before the events and the object itself after them.
    std::string data = "{\"timed\":" + std::string(f.timed ? "true" : "false") +
                       ",\"cut\":" + std::to_string(kEventText) + ",\"charts\":[";
    page += "<section class=\"charts\">\n";
    for (const Chart *c : {&f.speed, &f.route, &f.sats}) WriteChart(page, *c, f, data);
    // The link chart is made from the findings on the spot, whereas the three before it are kept
    // in them.
    WriteChart(page, LinkChart(f), f, data);
    WriteTrack(page, f.track);
    page += side + "</section>\n" + tables;
    data += "],\"events\":";
    WriteEvents(data, f);
    data += '}';

    const std::size_t listed = f.events.size();
    // When fewer events are listed than were seen, the heading gives both numbers, such as "200
    // listed of 350". The table body is left empty: the events are in the page only as data.
    page += "<section class=\"events\"><h3>Events (<span data-figure=\"events\">" + std::to_string(listed) + "</span>" +
            (static_cast<long>(listed) < f.eventsSeen
                 ? " listed of <span data-figure=\"events-seen\">" + std::to_string(f.eventsSeen) +
                       "</span>: the first " + std::to_string(listed) + ", the others counted"
                 : "") +
            ")</h3><p class=\"note\">Guidance, navigation status and operation, foreground, searches, "
            "destination, account, version and UUID messages, road changes, and every drop, in time order, "
            "captures in time order. Click a row for its values and its raw text (each cut at " +
            std::to_string(kEventText) + " bytes, saying so). <label>Filter: <input id=\"filter\" type=\"search\" "
            "placeholder=\"text in any column\"></label></p><table id=\"events\"><thead><tr><th>" +
            std::string(f.timed ? "time" : "line") + "</th><th>" + (f.files.size() > 1 ? "file:line" : "line") +
            "</th><th>dir</th><th>id</th><th>event</th><th>name</th><th>values</th></tr></thead><tbody></tbody></table>"
            "<p class=\"more\"><span id=\"events-shown\"></span> <button id=\"events-more\" type=\"button\"></button> "
            "<button id=\"events-all\" type=\"button\"></button></p></section>\n";
    // A script element of type application/json is not executed, so it needs no hash in the
    // policy. It stands before the two scripts and is therefore already parsed when they run.
    page += "</main>\n<script type=\"application/json\" id=\"report-data\">" + ScriptSafe(data) + "</script>\n";
    // Scripts run in document order, so the chart library is loaded before the page's own script.
    page += "<script>" + scripts[0] + "</script>\n<script>" + scripts[1] + "</script>\n";
    page += "</body></html>\n";
    return page;
}

namespace {

// Keeps the error's code and adds which package provides the file, so the caller's handling of
// codes is unaffected.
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
    // HTML matches tag names without regard to case, so "</SCRIPT" would close the element too.
    // Only this copy is lowered; the text that gets inlined stays as it was.
    std::string lower(text);
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find(std::string("</") + element) != std::string::npos || lower.find("<!--") != std::string::npos)
        throw ToolError(kInput, path + " holds \"</" + element + "\" or \"<!--\" and cannot be inlined into the page");
}

}  // namespace

// Both files are read before either is checked, so after an exception `js` and `css` may already
// hold text and should not be used.
void ReadDygraphs(const std::string &dir, std::string &js, std::string &css) {
    const std::string jsPath = dir + "/dygraph.min.js";
    const std::string cssPath = dir + "/dygraph.min.css";
    js = ReadWhole(jsPath, "libjs-dygraphs");
    css = ReadWhole(cssPath, "libjs-dygraphs");
    CheckInlinable(js, jsPath, "script");
    CheckInlinable(css, cssPath, "style");
}

}  // namespace aptool::report
