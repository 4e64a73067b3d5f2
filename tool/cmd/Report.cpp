// aprotocol report CAPTURE... -o FILE: one HTML page that shows a capture at a
// glance. The texts go through the same TextDecoder as `decode`, so the
// page's summary is decode's; the report room collects what the decoded
// lines show and writes the page, its charts drawn by dygraphs (the Debian
// package's file, inlined).
#include <cstdio>
#include <string>

#include "cmd/Commands.h"
#include "decode/CaptureReader.h"
#include "decode/TextDecoder.h"
#include "io/Signals.h"
#include "report/Collector.h"
#include "report/Page.h"
#include "text/Error.h"
#include "text/LogSink.h"

namespace aptool {

int RunReport(const ReportOptions &options) {
    std::string js, css;
    report::ReadDygraphs(options.dygraphs, js, css);

    int rc = kOk, stopped = 0;
    std::string page;
    {
        TextDecoder d(false, false);
        report::Collector c(options.gap);
        d.SetQuiet();
        d.Listen([&c](const DecodedLine &l) { c.Take(l); });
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
        page = report::WritePage(c.findings(), d.counts(), options.files, js, css);
    }
    report::SavePage(options.output, page);
    return stopped ? stopped : rc;
}

}  // namespace aptool
