// aprotocol lint CAPTURE...: what the library did with each captured text
// that its sender did not mean, one finding a line. Each capture is read by
// a decoder of its own, as `decode` reads it, so lines, their numbers and
// drops are decode's; the contract room's rules look at every line it hands
// on. The findings go to standard output, a summary per rule to standard
// error; the exit status says whether anything was found.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "contract/Lint.h"
#include "decode/CaptureReader.h"
#include "decode/TextDecoder.h"
#include "io/Signals.h"
#include "text/Error.h"
#include "text/LogSink.h"

namespace aptool {

namespace {

struct LintOptions {
    std::vector<std::string> files;  // "-" for standard input
    bool json = false;
    std::size_t maxLine = 64 * 1024;
    int jobs = 0;                    // -j; 0: one per core
};

// One capture, by a decoder of its own: its findings on standard output,
// their counts in `saved`.
int LintOf(const std::string &file, const LintOptions &options, const channel::StopSignals &signals,
           std::string &saved) {
    lint::Counts counts;
    int rc = kOk;
    {
        TextDecoder d(false, false);
        d.SetQuiet();
        d.Listen([&](const DecodedLine &l) {
            const std::vector<lint::Finding> found = lint::Check(l);
            counts.Take(l, found);
            for (const lint::Finding &f : found) {
                const std::string line = options.json ? lint::JsonLine(l, f) : lint::TextLine(l, f);
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        });
        rc = ReadCaptures(d, {{file}, options.maxLine, false}, signals);
    }
    std::fflush(stdout);
    saved = counts.Saved();
    return rc;
}

int RunLint(const LintOptions &options) {
    // the findings are the output: none of the library's own lines
    StderrLog log(kNoLibraryLog);
    lint::Counts counts;
    const int rc = options::EachCapture(
        options.files, options.jobs,
        [&options](const std::string &file, const channel::StopSignals &signals, std::string &saved) {
            return LintOf(file, options, signals, saved);
        },
        [&counts](const std::string &saved) {
            // a process stopped before its end hands back nothing
            if (!saved.empty() && !counts.Add(saved))
                throw ToolError(kInput, "a linting process's counts are unreadable");
        });
    if (rc >= kInterrupted) std::fputs("aprotocol: interrupted\n", stderr);
    std::fputs(counts.Summary().c_str(), stderr);
    // a stop's status, an unreadable capture's, else whether anything was found
    return rc != kOk ? rc : counts.Findings() > 0 ? kInput : kOk;
}

}  // namespace

Command AddLint(CLI::App &tool) {
    auto o = std::make_shared<LintOptions>();
    CLI::App *lint = tool.add_subcommand(
        "lint", "Name what the library ignored, converted, narrowed, cut or dropped of each captured text, one "
                "finding a line.");
    lint->add_option("CAPTURE", o->files, "Captures to read, as decode reads them; - reads standard input.")
        ->required()
        ->type_name("FILE");
    lint->add_flag("--json", o->json,
                   "One JSON object per finding instead of FILE:LINE: warning: MESSAGE [RULE] (default: those "
                   "lines).");
    options::AddJobs(lint, o->jobs,
                     "(default 0: the captures are linted apart anyway). Standard input is read by one.");
    options::AddMaxLine(lint, o->maxLine, "Longest line in bytes; longer ones are dropped");
    std::string warnings, errors;
    for (std::size_t r = 0; r < lint::kRules; ++r) {
        std::string &to = lint::IsError(static_cast<lint::Rule>(r)) ? errors : warnings;
        to += (to.empty() ? "" : ", ") + std::string(lint::RuleName(static_cast<lint::Rule>(r)));
    }
    lint->footer("Rules: " + warnings + " (warnings); " + errors +
                 " (errors: the text reached nothing).\n"
                 "The findings go to standard output, the findings per rule to standard error.\n"
                 "Exit status: 0 nothing found, 1 a finding or a capture that cannot be read, 2 a usage error,\n"
                 "130 interrupted by Ctrl-C (after the summary).");
    return {lint, [o] { return RunLint(*o); }};
}

}  // namespace aptool
