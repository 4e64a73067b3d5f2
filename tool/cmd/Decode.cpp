// aprotocol decode [FILE ...]: every line of a capture decoded; one output
// line per delivery or outbound text, one line on standard error for every
// text that reached nothing, and a summary at the end.
#include <cstdio>
#include <string>

#include "bind/Index.h"
#include "cmd/Commands.h"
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

int RunDecode(const DecodeOptions &options) { return Run(options); }

}  // namespace aptool
