// aprotocol decode [FILE ...]: every line of a capture decoded; one output
// line per delivery or outbound text, one line on standard error for every
// text that reached nothing, and a summary at the end.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bind/Index.h"
#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "decode/CaptureReader.h"
#include "decode/TextDecoder.h"
#include "io/Forked.h"
#include "io/Signals.h"
#include "text/Error.h"
#include "text/LogSink.h"
#include "text/Suggest.h"

namespace aptool {

namespace {

// A handler's or builder's name as the catalogue has it; throws for none.
std::string CatalogueName(const std::string &name) {
    if (!index::InboundByHandler(name).empty() || !index::OutboundByBuilder(name).empty())
        return std::string(kPrefix) + std::string(Bare(name));
    std::vector<std::string> names;
    for (const auto *list : {&index::HandlerNames(), &index::BuilderNames()})
        for (const char *n : *list) names.emplace_back(Bare(n));
    throw ToolError(kUsage, "no handler or builder is called \"" + name + "\"" + DidYouMean(Bare(name), names) +
                                " (aprotocol list shows them)");
}

struct DecodeOptions {
    std::vector<std::string> files;  // none, or "-", for standard input
    int logLevel = kLibraryFailures;
    bool text = false;
    bool follow = false;             // go on reading what is appended to the one FILE
    std::size_t maxLine = 64 * 1024;
    std::string ids;                 // --id LIST; empty: every identifier
    std::string dir;                 // --dir in|out; empty: both
    std::vector<std::string> handlers;
    int jobs = 1;                    // -j; 0: one per core
};

// Several captures, each decoded by a process of its own (-j): what each
// prints is copied out in order, and its counts are added to this process's
// one summary. `showSource` as for all the captures in one decoder.
int RunParallel(const DecodeOptions &options, const TextDecoder::Filter &filter, int jobs) {
    const channel::StopSignals signals(false);
    const std::vector<channel::JobEnd> ends = channel::RunForked(
        options.files.size(), jobs,
        [&](std::size_t i, std::string &counts) {
            const channel::StopSignals stop(false);
            TextDecoder d(options.text, true, filter);
            StderrLog log(options.logLevel);
            const int rc = ReadCaptures(d, {{options.files[i]}, options.maxLine, false}, stop);
            counts = d.SavedCounts();
            return stop.Stopped() ? stop.ExitStatus() : rc;
        },
        signals);
    int rc = kOk, stopped = 0;
    TextDecoder all(options.text, true, filter);
    for (const channel::JobEnd &e : ends) {
        if (!e.result.empty() && !all.AddCounts(e.result)) throw ToolError(kInput, "a decoding process's counts are unreadable");
        if (e.status == kInterrupted || e.status > 128) stopped = e.status;
        else if (e.status != kOk) rc = e.status;
    }
    if (signals.Stopped()) stopped = signals.ExitStatus();
    if (stopped) std::fputs("aprotocol: interrupted\n", stderr);
    all.Summary();
    return stopped ? stopped : rc;
}

int Run(const DecodeOptions &options) {
    TextDecoder::Filter filter = DecodeFilter::Parse(options.ids, options.dir);
    for (const std::string &h : options.handlers) filter.names.push_back(CatalogueName(h));
    if (options.follow && (options.files.size() != 1 || options.files[0] == "-"))
        throw ToolError(kUsage, "--follow takes exactly one FILE (standard input is read live anyway)");

    const int jobs = options.jobs == 0 ? channel::Cores() : options.jobs;
    // one file, standard input and --follow are read as they come
    if (jobs > 1 && options.files.size() > 1 && !options.follow &&
        std::find(options.files.begin(), options.files.end(), "-") == options.files.end())
        return RunParallel(options, filter, jobs);
    int rc = kOk;
    {
        // Ctrl-C ends the reading, not the process: the summary still comes.
        const channel::StopSignals signals(false);
        TextDecoder d(options.text, options.files.size() > 1, std::move(filter));
        StderrLog log(options.logLevel);
        rc = ReadCaptures(d, {options.files, options.maxLine, options.follow}, signals);
        if (signals.Stopped()) std::fputs("aprotocol: interrupted\n", stderr);
        d.Summary();
        if (signals.Stopped()) return signals.ExitStatus();
    }
    return rc;
}

}  // namespace

Command AddDecode(CLI::App &tool) {
    auto o = std::make_shared<DecodeOptions>();
    CLI::App *dec = tool.add_subcommand(
        "decode", "Decode a capture: untimed inbound texts and timed records of both directions, one per line "
                  "(blank lines and lines starting with # are skipped).");
    dec->add_option("FILE", o->files, "Files to read; none, or -, reads standard input.")->type_name("FILE");
    options::AddLog(dec, o->logLevel);
    dec->add_flag("--text", o->text, options::kTextForm);
    dec->add_flag("--follow,-f", o->follow,
                  "Go on reading what is appended to FILE, as tail -F does (a file rewritten or replaced is read from "
                  "its start, one not there yet waited for), until interrupted (exit status 130).");
    options::AddMaxLine(dec, o->maxLine, "Longest line in bytes; longer ones are dropped");
    options::AddJobs(dec, o->jobs,
                     "(default 1: each line comes as soon as it is decoded; with more, a capture's lines come once "
                     "it is whole). One FILE, standard input and --follow are read by one.");
    dec->add_option("--id", o->ids,
                    "Only these identifiers: a list of identifiers and ranges, 30409,30600-30699 (default: all).")
        ->type_name("IDS");
    dec->add_option("--dir", o->dir, "Only the texts of one direction: in (received) or out (sent) (default: both).")
        ->type_name("TEXT:{in,out}");
    dec->add_option("--handler", o->handlers,
                    "Only the deliveries of this handler, or the texts of this builder (repeatable; with or without "
                    "the AProtocol prefix; default: all).")
        ->type_name("NAME")
        ->allow_extra_args(false);
    return {dec, [o] { return Run(*o); }};
}

}  // namespace aptool
