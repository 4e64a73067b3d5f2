// aprotocol report CAPTURE... -o FILE: one HTML page that shows a capture at a
// glance. The texts go through the same TextDecoder as `decode`, so the
// page's summary is decode's; the report room collects what the decoded
// lines show and writes the page, its charts drawn by dygraphs (the Debian
// package's file, inlined). With -j each capture is collected by a process
// of its own, which hands its findings back for this one to lay out.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "decode/CaptureReader.h"
#include "decode/TextDecoder.h"
#include "io/Forked.h"
#include "io/Output.h"
#include "io/Signals.h"
#include "report/Collector.h"
#include "report/Page.h"
#include "text/Error.h"
#include "text/LogSink.h"

namespace aptool {

namespace {

struct ReportOptions {
    std::vector<std::string> files;  // "-" for standard input
    std::string output;
    double gap = 3;                  // seconds of silence that count as a gap
    std::string dygraphs = "/usr/share/javascript/dygraphs";  // where libjs-dygraphs installs it
    int jobs = 0;                    // -j; 0: one per core
};

// What the captures gave the page besides the collector's findings.
struct Read {
    Tally::Counts counts;
    int rc = kOk;
    int stopped = 0;  // the exit status of a stop signal, 0 for none
};

void Listen(TextDecoder &d, report::Collector &c) {
    d.SetQuiet();
    d.Listen([&c](const DecodedLine &l) { c.Take(l); });
}

// The captures by one decoder and collector in this process. Ctrl-C ends
// the reading, and the page shows what was read.
Read InProcess(const ReportOptions &options, report::Collector &c, const channel::StopSignals &signals) {
    TextDecoder d(false, false);
    Listen(d, c);
    Read got;
    got.rc = ReadCaptures(d, CaptureSources{options.files}, signals);
    got.counts = d.counts();
    if (signals.Stopped()) got.stopped = signals.ExitStatus();
    return got;
}

// The captures cut into runs [first, end), one process each. A collector
// keeps a capture's lines as one part until another capture's lines come,
// so that in `a a`, or in `a b a` when b has none, the two a are one part:
// a capture given again is read in the run of its first, with all between.
std::vector<std::pair<std::size_t, std::size_t>> Runs(const std::vector<std::string> &files) {
    std::map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < files.size(); ++i) last[files[i]] = i;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t first = 0; first < files.size();) {
        std::size_t end = first + 1;
        for (std::size_t i = first; i < end; ++i) end = std::max(end, last[files[i]] + 1);
        runs.emplace_back(first, end);
        first = end;
    }
    return runs;
}

// One run, in a process of its own: what it hands back is the decoder's
// counts, a newline, and the collector's parts.
int CollectRun(std::vector<std::string> files, double gap, std::string &result) {
    const channel::StopSignals stop(false);
    report::Collector c(gap);
    TextDecoder d(false, false);
    Listen(d, c);
    const int rc = ReadCaptures(d, CaptureSources{std::move(files)}, stop);
    result = d.SavedCounts() + "\n" + c.Saved();
    return stop.Stopped() ? stop.ExitStatus() : rc;
}

// Each run read by a process of its own (-j), their parts and counts taken
// in the order given: the findings of one decoder and collector. What the
// processes print comes out in that order too.
Read Parallel(const ReportOptions &options, const std::vector<std::pair<std::size_t, std::size_t>> &runs, int jobs,
              report::Collector &c, const channel::StopSignals &signals) {
    const auto one = [&](std::size_t i, std::string &result) {
        const auto at = [&](std::size_t k) { return options.files.begin() + static_cast<std::ptrdiff_t>(k); };
        return CollectRun(std::vector<std::string>(at(runs[i].first), at(runs[i].second)), options.gap, result);
    };
    std::vector<channel::JobEnd> ends = channel::RunForked(runs.size(), jobs, one, signals);
    Tally all;
    Read got;
    for (channel::JobEnd &e : ends) {
        // a job never started (a stop came first), or one that failed
        // before its handing, has nothing to add; its status says why
        const std::size_t nl = e.result.find('\n');
        if (!e.result.empty() && (nl == std::string::npos || !all.Add(e.result.substr(0, nl)) ||
                                  !c.Add(std::string_view(e.result).substr(nl + 1))))
            throw ToolError(kInput, "a report process's findings are unreadable");
        std::string().swap(e.result);  // the collector has them now
        if (e.status == kInterrupted || e.status > 128) got.stopped = e.status;
        else if (e.status != kOk) got.rc = e.status;
    }
    if (signals.Stopped()) got.stopped = signals.ExitStatus();
    got.counts = all.counts();
    return got;
}

int RunReport(const ReportOptions &options) {
    std::vector<output::Input> inputs;
    for (const std::string &f : options.files) inputs.push_back({f, f == "-" ? "standard input" : "a capture"});
    output::RefuseInput(options.output, "-o", inputs);
    std::string js, css;
    report::ReadDygraphs(options.dygraphs, js, css);

    const int jobs = options.jobs == 0 ? channel::Cores() : options.jobs;
    const std::vector<std::pair<std::size_t, std::size_t>> runs = Runs(options.files);
    report::Collector c(options.gap);
    // the library's receipts (one per NMEA sentence) would bury the
    // terminal on a day's capture: its failure lines alone, as decode
    StderrLog log(kLibraryFailures);
    const channel::StopSignals signals(false);
    // standard input is read as it comes, by this process
    const Read got = jobs > 1 && runs.size() > 1 &&
                             std::find(options.files.begin(), options.files.end(), "-") == options.files.end()
                         ? Parallel(options, runs, jobs, c, signals)
                         : InProcess(options, c, signals);
    c.Done();
    if (got.stopped) std::fputs("aprotocol: interrupted; the page shows what was read\n", stderr);
    // a page of nothing would pass for a report of an empty capture
    if (got.rc != kOk && !got.stopped && got.counts.read == 0) {
        std::fputs("aprotocol: no capture could be read; no page written\n", stderr);
        return got.rc;
    }
    output::WriteWhole(options.output, report::WritePage(c.findings(), got.counts, options.files, js, css));
    return got.stopped ? got.stopped : got.rc;
}

}  // namespace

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
    options::AddJobs(rep, o->jobs,
                     "(default 0: the page comes once every capture is read anyway). One CAPTURE and standard "
                     "input are read by one.");
    return {rep, [o] { return RunReport(*o); }};
}

}  // namespace aptool
