#include "common/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace aprot {

namespace {

// 0 = copy the byte, 1 = named escape, 2 = \u00xx; the slash is decided
// separately because only one form escapes it.
constexpr unsigned char Kind(unsigned char c) {
    return c == '"' || c == '\\' || c == '\b' || c == '\n' || c == '\r' || c == '\t' ? 1 : c < 0x20 ? 2 : 0;
}

constexpr char NamedEscape(unsigned char c) {
    switch (c) {
        case '\b': return 'b';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        default: return static_cast<char>(c);  // '"', '\\', '/'
    }
}

}  // namespace

std::size_t EscapedLength(const char *s, Slash slash) {
    std::size_t n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        const unsigned char k = Kind(*p);
        n += k == 0 ? (*p == '/' && slash == Slash::Escape ? 2 : 1) : k == 1 ? 2 : 6;
    }
    return n;
}

char *WriteEscaped(char *out, const char *s, Slash slash) {
    static const char kHex[] = "0123456789abcdef";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        const unsigned char c = *p;
        const unsigned char k = Kind(c);
        if (k == 0 && !(c == '/' && slash == Slash::Escape)) {
            *out++ = static_cast<char>(c);
        } else if (k == 2) {
            std::memcpy(out, "\\u00", 4);
            out[4] = kHex[c >> 4];
            out[5] = kHex[c & 0xf];
            out += 6;
        } else {
            *out++ = '\\';
            *out++ = NamedEscape(c);
        }
    }
    return out;
}

char *WriteInt(char *out, int v) {
    return std::to_chars(out, out + kMaxIntText, v).ptr;
}

char *WriteDouble(char *out, double v) {
    // printf would write nan or inf, which no JSON reader takes; json-c both
    // writes and reads these spellings, so a peer gets the value back.
    if (!std::isfinite(v)) {
        const char *t = std::isnan(v) ? "NaN" : v < 0 ? "-Infinity" : "Infinity";
        const std::size_t n = std::strlen(t);
        std::memcpy(out, t, n);
        return out + n;
    }
    return std::to_chars(out, out + kMaxDoubleText, v, std::chars_format::fixed, 6).ptr;
}

}  // namespace aprot
