#include "text/Colour.h"


#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace aptool {

namespace {

ColourMode g_mode = ColourMode::Auto;

bool AutoColour(int fd) {
    const char *no = std::getenv("NO_COLOR");
    if (no != nullptr && *no != '\0') return false;
    const char *term = std::getenv("TERM");
    if (term == nullptr || std::strcmp(term, "dumb") == 0) return false;
    return isatty(fd) == 1;
}

const char *Sequence(Paint p) {
    switch (p) {
        case Paint::Id: return "\033[1;36m";       // bold cyan
        case Paint::Drop: return "\033[1;33m";     // bold yellow
        case Paint::Failure: return "\033[1;31m";  // bold red
        case Paint::Warning: return "\033[1;35m";  // bold magenta, as compilers paint theirs
        case Paint::Faint: return "\033[2m";
    }
    return "";
}

}  // namespace

void SetColourMode(ColourMode mode) { g_mode = mode; }

bool Coloured(std::FILE *stream) {
    if (g_mode != ColourMode::Auto) return g_mode == ColourMode::Always;
    // asked once per stream: a terminal stays one while the tool runs
    static const bool out = AutoColour(STDOUT_FILENO);
    static const bool err = AutoColour(STDERR_FILENO);
    return stream == stdout ? out : stream == stderr ? err : false;
}

std::string Painted(std::FILE *stream, Paint paint, std::string_view text) {
    if (!Coloured(stream)) return std::string(text);
    std::string s = Sequence(paint);
    s.append(text.data(), text.size());
    s += "\033[0m";
    return s;
}

}  // namespace aptool
