#include "HostServices.h"

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <locale.h>

namespace aphost {

namespace {

LogSink *g_sink = nullptr;
int g_minLevel = 0;
thread_local const char *g_format = nullptr;

// Sets the current format for one Write.
struct FormatScope {
    explicit FormatScope(const char *format) { g_format = format; }
    ~FormatScope() { g_format = nullptr; }
};

// The log's %f must read the same on a localised head unit as anywhere
// else; uselocale() switches only the calling thread, never the process.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

LogSink *SetLogSink(LogSink *sink, int minLevel) {
    LogSink *old = g_sink;
    g_sink = sink;
    g_minLevel = minLevel;
    return old;
}

int LogMinLevel() { return g_minLevel; }

const char *CurrentFormat() { return g_format; }

void StreamSink::Write(int level, const char *file, int line, const char *text) {
    std::fprintf(out_, "[%d] %s:%d %s\n", level, file ? file : "?", line, text);
}

RecordingSink::RecordingSink() : previous_(g_sink), previousLevel_(g_minLevel) { SetLogSink(this, 0); }

RecordingSink::~RecordingSink() { SetLogSink(previous_, previousLevel_); }

void RecordingSink::Write(int level, const char *file, int line, const char *text) {
    const char *format = CurrentFormat();
    records.push_back(LogRecord{level, file ? file : "", line, text, format ? format : ""});
}

std::vector<std::string> RecordingSink::Texts() const {
    std::vector<std::string> t;
    t.reserve(records.size());
    for (const LogRecord &r : records) t.push_back(r.text);
    return t;
}

}  // namespace aphost

extern "C" void VELALogDetail(int level, const char *file, int line, const char *format, ...) {
    using namespace aphost;
    LogSink *sink = g_sink;
    if (sink == nullptr || level < g_minLevel || format == nullptr) return;

    locale_t c = CLocale();
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(0);
    // Large enough for the longest line the library writes (the turn-by-turn
    // line with long road names); longer ones go to the heap.
    char small[2048];
    const FormatScope scope(format);
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        sink->Write(level, file, line, small);
    } else if (n >= 0) {
        std::string big(static_cast<size_t>(n), '\0');
        std::vsnprintf(&big[0], big.size() + 1, format, again);
        sink->Write(level, file, line, big.c_str());
    }
    va_end(again);
    if (c) uselocale(old);
}
