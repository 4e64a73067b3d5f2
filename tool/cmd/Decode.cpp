// aprotocol decode [FILE ...]: every line of a capture decoded; one output
// line per delivery or outbound text, one line on standard error for every
// text that reached nothing, and a summary at the end.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "bind/Index.h"
#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "decode/CaptureReader.h"
#include "decode/TextDecoder.h"
#include "io/Signals.h"
#include "text/Error.h"
#include "text/LogSink.h"

namespace aptool {

namespace {

// A handler's or builder's name as the catalogue has it; throws for none.
std::string CatalogueName(const std::string &name) {
    if (!index::InboundByHandler(name).empty() || !index::OutboundByBuilder(name).empty())
        return std::string(kPrefix) + std::string(Bare(name));
    throw ToolError(kUsage, "no handler or builder is called \"" + name + "\" (aprotocol list shows them)");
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
};

int Run(const DecodeOptions &options) {
    TextDecoder::Filter filter = DecodeFilter::Parse(options.ids, options.dir);
    for (const std::string &h : options.handlers) filter.names.push_back(CatalogueName(h));
    if (options.follow && (options.files.size() != 1 || options.files[0] == "-"))
        throw ToolError(kUsage, "--follow takes exactly one FILE (standard input is read live anyway)");

    int rc = kOk;
    {
        // Ctrl-C ends the reading, not the process: the summary still comes.
        const channel::StopSignals signals(false);
        TextDecoder d(options.text, options.files.size() > 1, std::move(filter));
        StderrLog log(options.logLevel);
        rc = ReadCaptures(d, {options.files, options.maxLine, options.follow}, signals);
        if (signals.Stopped()) std::fputs("aprotocol: interrupted\n", stderr);
        d.Summary();
        if (signals.Stopped()) return signals.Interrupted() ? kInterrupted : 128 + signals.Signal();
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
    dec->add_option("--max-line", o->maxLine, "Longest line in bytes (default 65536, at most 1048576: a text costs the library up to about "
                    "650 bytes of memory a byte); longer ones are dropped.")
        ->check(options::kLineBytes);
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
