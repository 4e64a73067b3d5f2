// Report fuzzer: every input is a capture of a few lines, possibly of two
// files (a line "--" starts the second). Its lines go through the text
// decoder into the report's collector and on to the page, as `aprotocol
// report` takes them. Besides the sanitizers, the harness checks what the
// page promises: it is written whole, every script and style the capture's
// bytes reach is closed only where the page closes it, and each chart's
// rows stand in the order of their x.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decode/Decoded.h"
#include "decode/TextDecoder.h"
#include "report/Collector.h"
#include "report/Page.h"
#include "text/LogSink.h"
#include "Touch.h"

namespace {

std::size_t Count(std::string_view s, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string_view::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const aptool::StderrLog quiet(aptool::kNoLibraryLog);
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    aptool::TextDecoder d(false, false);
    aptool::report::Collector c(3);
    d.SetQuiet();
    d.Listen([&c](const aptool::DecodedLine &l) { c.Take(l); });
    std::vector<std::string> files{"first.log"};
    long line = 0;
    std::size_t pos = 0;
    while (pos < input.size()) {
        std::size_t end = input.find('\n', pos);
        if (end == std::string_view::npos) end = input.size();
        const std::string text(input.substr(pos, end - pos));
        pos = end + 1;
        if (text == "--" && files.size() == 1) {
            files.push_back("second.log");
            line = 0;
            continue;
        }
        d.OneLine(text.c_str(), text.size(), files.back(), ++line);
    }
    c.Done();
    const std::string page = aptool::report::WritePage(c.findings(), d.counts(), files, "/* js */", "/* css */");
    if (page.rfind("<!DOCTYPE html>", 0) != 0 || page.find("</html>") == std::string::npos)
        fz::Fault("a page not written whole");
    if (Count(page, "<script") != Count(page, "</script") || Count(page, "<style") != Count(page, "</style"))
        fz::Fault("a capture's bytes close a script or a style of the page");
    const aptool::report::Findings &f = c.findings();
    for (const aptool::report::Chart *chart : {&f.speed, &f.route, &f.sats})
        for (const aptool::report::Series &s : chart->series)
            for (std::size_t i = 1; i < s.pts.size(); ++i)
                if (s.pts[i].x < s.pts[i - 1].x) fz::Fault("a series out of the order of its x");
    return 0;
}
