#include "text/LogSink.h"


#include "text/Colour.h"
#include "text/Escape.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace aptool {

bool IsLibraryFailure(const char *text) {
    const std::string_view t(text);
    if (t.rfind("Vela Rcv ", 0) != 0 && t.rfind("Vela Snd ", 0) != 0) return false;
    const std::size_t failed = t.find(" Failed : ");
    if (failed == std::string_view::npos) return false;
    const std::string_view words = t.substr(0, failed);
    return words.find(" Ok") == std::string_view::npos && words.find(" OK") == std::string_view::npos;
}

StderrLog::StderrLog(int minLevel)
    : failuresOnly_(minLevel == kLibraryFailures), previous_(nullptr), previousLevel_(aphost::LogMinLevel()) {
    previous_ = aphost::SetLogSink(this, failuresOnly_ ? 8 : minLevel);
}

StderrLog::~StderrLog() { aphost::SetLogSink(previous_, previousLevel_); }

void StderrLog::Write(int level, const char *file, int line, const char *text) {
    if (failuresOnly_ && !IsLibraryFailure(text)) return;
    // line breaks as \n and \r, the rest as every log line of the tool
    // shows a text (tabs, which the library's formats hold, kept)
    std::string s;
    const std::string_view t(text);
    for (std::size_t i = 0; i < t.size();) {
        const std::size_t brk = t.find_first_of("\r\n", i);
        const std::size_t end = brk == std::string_view::npos ? t.size() : brk;
        AppendVisible(s, t.substr(i, end - i), Visibility{"\t"});
        if (end == t.size()) break;
        s += t[end] == '\n' ? "\\n" : "\\r";
        i = end + 1;
    }
    // failures (level 8) stand out; the level and place of the rest are faint
    const std::string tag = "[" + std::to_string(level) + "]";
    const std::string where = std::string(file ? file : "?") + ":" + std::to_string(line);
    std::string out = Painted(stderr, level >= 8 ? Paint::Failure : Paint::Faint, tag) + " " +
                      Painted(stderr, Paint::Faint, where) + " " + s;
    if (holding_) {
        held_.push_back(std::move(out));
        return;
    }
    Print(out);
}

void StderrLog::Print(const std::string &line) const {
    // keep the log line after the deliveries already printed
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void StderrLog::Hold() { holding_ = true; }

long StderrLog::Release(bool print) {
    holding_ = false;
    const long n = static_cast<long>(held_.size());
    if (print)
        for (const std::string &l : held_) Print(l);
    held_.clear();
    return print ? 0 : n;
}

}  // namespace aptool
