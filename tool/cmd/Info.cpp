// aprotocol info CAPTURE...: one summary per capture, each read alone by the
// same TextDecoder as `decode`, its figures the decoder's own Tally: lines,
// messages each way, delivered and dropped, the span of its times and its
// clock's steps, texts per identifier and direction, drops per reason, the
// longest silence of each stream. A table for people, or one JSON object per
// capture and line for programs.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <string>

#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "decode/CaptureInfo.h"
#include "decode/CaptureReader.h"
#include "decode/TextDecoder.h"
#include "io/Signals.h"
#include "report/Markup.h"
#include "text/Error.h"
#include "text/LogSink.h"
#include "text/OutputLine.h"

namespace aptool {

namespace {

// Filled by the command line parser through the references AddInfo gives it, and read only once
// RunInfo starts.
struct InfoOptions {
    std::vector<std::string> files;  // "-" for standard input
    bool json = false;
    int logLevel = kLibraryFailures;  // the summary is the output: the library's failures alone beside it
    std::size_t maxLine = 64 * 1024;
    int jobs = 0;                    // -j; 0: one per core
};

// Fixes the order in both outputs, in before out. Each value cast to int is also the index into
// CaptureFacts::ids, so the enumerators have to stay valid indexes of that array.
constexpr capture::Dir kDirs[] = {capture::Dir::In, capture::Dir::Out};

// Times and lengths to the microsecond the captures write, without the
// noise of a difference of two doubles.
void TimeOrNull(Out &o, bool timed, double t) {
    // Rounding happens in whole microseconds: 0.3 - 0.1 gives 0.19999999999999998, which becomes
    // 200000 and then prints as 0.2. Without times the value is null rather than 0, which would
    // read as a real time.
    if (timed)
        o.Real(std::round(t * 1e6) / 1e6);
    else
        o.Null();
}

// {"file":…,"lines":…,…}: the keys README's info section lists.
std::string JsonRow(const std::string &file, const CaptureFacts &f) {
    const Tally::Counts &c = f.counts;
    Out o(Out::Form::Json);
    o.BeginObject();
    o.Key("file");
    o.Text(file);
    // Written in this order, and always all of them, so a zero count is a 0 and not an absent key.
    const std::pair<const char *, long> figures[] = {{"lines", f.lines},         {"messages", c.read},
                                                     {"in", f.in},               {"out", f.out},
                                                     {"undirected", f.undirected}, {"delivered", c.delivered},
                                                     {"dropped", c.dropped},     {"clock_steps", f.steps}};
    for (const auto &[key, n] : figures) {
        o.Key(key);
        o.Int(n);
    }
    o.Key("first");
    TimeOrNull(o, f.timed, f.first);
    o.Key("last");
    TimeOrNull(o, f.timed, f.last);
    o.Key("duration");
    TimeOrNull(o, f.timed, f.last - f.first);
    o.Key("steps");
    o.BeginArray();
    // This list comes from firstSteps while clock_steps above comes from f.steps; nothing here
    // makes the two agree, so a reader should take the total from clock_steps and not from the
    // array's length.
    for (const CaptureFacts::Step &s : f.firstSteps) {
        o.BeginObject();
        o.Key("line");
        o.Int(s.line);
        o.Key("from");
        TimeOrNull(o, true, s.from);
        o.Key("to");
        TimeOrNull(o, true, s.to);
        o.EndObject();
    }
    o.EndArray();
    o.Key("ids");
    o.BeginObject();
    // Both directions get their object even when it is empty. The identifiers become strings
    // because a JSON object's keys can be nothing else.
    for (capture::Dir d : kDirs) {
        o.Key(capture::DirName(d));
        o.BeginObject();
        for (const auto &[id, n] : f.ids[static_cast<int>(d)]) {
            o.Key(std::to_string(id));
            o.Int(n);
        }
        o.EndObject();
    }
    o.EndObject();
    o.Key("handlers");
    o.BeginObject();
    for (const auto &[name, n] : c.names) {
        o.Key(name);
        o.Int(n);
    }
    o.EndObject();
    o.Key("drops");
    o.BeginObject();
    // Walks the enumeration by number, so the reasons must run from 0 up to kCount without gaps.
    // Only reasons that occurred are written: an absent key means zero.
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r)
        if (c.byReason[r]) {
            o.Key(ReasonWords(static_cast<Reason>(r)));
            o.Int(c.byReason[r]);
        }
    o.EndObject();
    o.Key("silences");
    o.BeginObject();
    // Unlike the drops, every stream is written. A silence lies between two texts, so with 0 or 1
    // of them longest and after are null, and texts tells why.
    for (std::size_t s = 0; s < kStreamCount; ++s) {
        const CaptureFacts::Silence &si = f.silences[s];
        o.Key(kStreams[s].name);
        o.BeginObject();
        o.Key("texts");
        o.Int(si.texts);
        o.Key("longest");
        TimeOrNull(o, si.texts > 1, si.longest);
        o.Key("after");
        TimeOrNull(o, si.texts > 1, si.after);
        o.EndObject();
    }
    o.EndObject();
    o.EndObject();
    return o.str() + "\n";
}

// The same figures as a table for people.
std::string Table(const std::string &file, const CaptureFacts &f) {
    const Tally::Counts &c = f.counts;
    std::string t = file + "\n";
    // Two blanks, the label padded to 16 and two more blanks put each value in the same column. An
    // empty label keeps that column, which is how continuation rows line up under the row they
    // belong to.
    auto row = [&t](const char *what, const std::string &value) {
        char b[32];
        std::snprintf(b, sizeof b, "  %-16s", what);
        t += b + value + "\n";
    };
    row("lines", std::to_string(f.lines));
    row("messages", std::to_string(c.read) + " (in " + std::to_string(f.in) + ", out " + std::to_string(f.out) +
                        (f.undirected ? ", of no direction " + std::to_string(f.undirected) : "") + ")");
    row("delivered", std::to_string(c.delivered));
    row("dropped", std::to_string(c.dropped));
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r)
        if (c.byReason[r])
            row("", std::to_string(c.byReason[r]) + "  " + ReasonWords(static_cast<Reason>(r)));
    // One row stands for all three times here, where the JSON form writes three nulls.
    if (!f.timed) {
        row("times", "none (an untimed capture)");
    } else {
        row("first", report::UtcTime(f.first));
        row("last", report::UtcTime(f.last));
        row("duration", report::Duration(f.last - f.first));
    }
    row("clock steps", std::to_string(f.steps));
    for (const CaptureFacts::Step &s : f.firstSteps)
        row("", "line " + std::to_string(s.line) + ": " + report::UtcTime(s.from) + " -> " + report::UtcTime(s.to));
    // The test of f.timed in the condition leaves out the whole section for an untimed capture.
    // The label goes on the first stream's row alone; a stream with fewer than two texts shows
    // their number instead, as "0 timed texts" or "1 timed text".
    for (std::size_t s = 0; s < kStreamCount && f.timed; ++s) {
        const CaptureFacts::Silence &si = f.silences[s];
        if (si.texts > 1)
            row(s == 0 ? "longest silence" : "", std::string(kStreams[s].name) + " " + report::Duration(si.longest) +
                                                    " after " + report::UtcTime(si.after));
        else
            row(s == 0 ? "longest silence" : "", std::string(kStreams[s].name) + " " + std::to_string(si.texts) +
                                                    " timed text" + (si.texts == 1 ? "" : "s"));
    }
    // Printed once, on the first identifier of whichever direction has one, then emptied. With no
    // identifiers at all there is no such row.
    const char *label = "identifiers";
    for (capture::Dir d : kDirs)
        for (const auto &[id, n] : f.ids[static_cast<int>(d)]) {
            char b[48];
            std::snprintf(b, sizeof b, "%-3s %5d %8ld", capture::DirName(d), id, n);
            row(label, b);
            label = "";
        }
    return t;
}

// One capture, by a decoder of its own; its summary on standard output.
int InfoOf(const std::string &file, const InfoOptions &options, const channel::StopSignals &signals) {
    // Declared outside the decoder's block because the listener holds a reference to it: the
    // decoder goes first, and the facts remain for the output below.
    CaptureInfo info;
    int rc = kOk;
    {
        TextDecoder d(false, false);
        d.SetQuiet();
        d.Listen([&info](const DecodedLine &l) { info.Take(l); });
        rc = ReadCaptures(d, {{file}, options.maxLine, false}, signals);
        // The totals are the decoder's, so they are taken after the last line was read and before
        // the decoder is destroyed.
        info.Done(d.counts());
    }
    // a capture that could not be read has no summary: its error says so
    if (rc != kOk && info.facts().lines == 0) return rc;
    // A capture that failed or was interrupted after some lines still gets its summary, and rc
    // carries the failure to the caller.
    const std::string name = file == "-" ? "<stdin>" : file;
    const std::string out = options.json ? JsonRow(name, info.facts()) : Table(name, info.facts());
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return rc;
}

int RunInfo(const InfoOptions &options) {
    StderrLog log(options.logLevel);
    // Each capture prints its own summary and nothing is added up across them, so the string for
    // handing back results stays unused and the function that would merge it does nothing.
    const int rc = options::EachCapture(
        options.files, options.jobs,
        [&options](const std::string &file, const channel::StopSignals &signals, std::string &) {
            return InfoOf(file, options, signals);
        },
        [](const std::string &) {});
    if (rc >= kInterrupted) std::fputs("aprotocol: interrupted\n", stderr);
    return rc;
}

}  // namespace

Command AddInfo(CLI::App &tool) {
    // The parser keeps references to these fields and writes them after this function has
    // returned. The copy of the pointer in the returned run function keeps them alive, so the
    // Command has to be kept until the line is parsed.
    auto o = std::make_shared<InfoOptions>();
    CLI::App *info = tool.add_subcommand(
        "info", "Summarise each capture: messages, drops, times and clock steps, identifiers, streams' silences.");
    info->add_option("CAPTURE", o->files, "Captures to read, as decode reads them; - reads standard input.")
        ->required()
        ->type_name("FILE");
    info->add_flag("--json", o->json,
                   "One JSON object per capture and line instead of a table (default: the table).");
    options::AddLog(info, o->logLevel);
    options::AddJobs(info, o->jobs,
                     "(default 0: the captures are summarised apart anyway). Standard input is read by one.");
    options::AddMaxLine(info, o->maxLine, "Longest line in bytes; longer ones are dropped");
    return {info, [o] { return RunInfo(*o); }};
}

}  // namespace aptool
