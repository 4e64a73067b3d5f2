#include "text/LogSink.h"


#include "text/Colour.h"

#include <cstdio>
#include <string>

namespace aptool {

StderrLog::StderrLog(int minLevel) : previous_(nullptr), previousLevel_(aphost::LogMinLevel()) {
    previous_ = aphost::SetLogSink(this, minLevel);
}

StderrLog::~StderrLog() { aphost::SetLogSink(previous_, previousLevel_); }

void StderrLog::Write(int level, const char *file, int line, const char *text) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (const char *p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            s += "\\n";
        } else if (c == '\r') {
            s += "\\r";
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            s += "\\x";
            s += kHex[c >> 4];
            s += kHex[c & 15];
        } else {
            s += static_cast<char>(c);
        }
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
