// aprotocol report CAPTURE... -o FILE: one HTML page that shows a capture at a
// glance. The texts go through the same TextDecoder as `decode`, so the
// page's summary is decode's; the report room collects what the decoded
// lines show and writes the page, its charts drawn by dygraphs (the Debian
// package's file, inlined).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "decode/CaptureReader.h"
#include "decode/TextDecoder.h"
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
};

int RunReport(const ReportOptions &options) {
    std::vector<output::Input> inputs;
    for (const std::string &f : options.files) inputs.push_back({f, f == "-" ? "standard input" : "a capture"});
    output::RefuseInput(options.output, "-o", inputs);
    std::string js, css;
    report::ReadDygraphs(options.dygraphs, js, css);

    int rc = kOk, stopped = 0;
    long read = 0;
    std::string page;
    {
        TextDecoder d(false, false);
        report::Collector c(options.gap);
        d.SetQuiet();
        d.Listen([&c](const DecodedLine &l) { c.Take(l); });
        // the library's receipts (one per NMEA sentence) would bury the
        // terminal on a day's capture: its failure lines alone, as decode
        StderrLog log(kLibraryFailures);
        // Ctrl-C ends the reading, and the page shows what was read
        const channel::StopSignals signals(false);
        rc = ReadCaptures(d, CaptureSources{options.files}, signals);
        c.Done();
        if (signals.Stopped()) {
            std::fputs("aprotocol: interrupted; the page shows what was read\n", stderr);
            stopped = signals.ExitStatus();
        }
        page = report::WritePage(c.findings(), d.counts(), options.files, js, css);
        read = d.counts().read;
    }
    // a page of nothing would pass for a report of an empty capture
    if (rc != kOk && !stopped && read == 0) {
        std::fputs("aprotocol: no capture could be read; no page written\n", stderr);
        return rc;
    }
    output::WriteWhole(options.output, page);
    return stopped ? stopped : rc;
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
    return {rep, [o] { return RunReport(*o); }};
}

}  // namespace aptool
