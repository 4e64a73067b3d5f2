#include "common/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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

// Whether the byte is written as it is.
constexpr bool Plain(unsigned char c, Slash slash) { return Kind(c) == 0 && !(c == '/' && slash == Slash::Escape); }

// Whether any of the eight bytes of `w` needs an escape: a byte below 0x20,
// '"', '\\', or '/' when the slash is escaped. Exact, as a yes or no.
inline bool WordNeedsEscape(std::uint64_t w, Slash slash) {
    constexpr std::uint64_t k01 = 0x0101010101010101ull, k80 = 0x8080808080808080ull;
    auto hasZero = [](std::uint64_t x) { return (x - k01) & ~x & k80; };
    std::uint64_t t = ((w - k01 * 0x20) & ~w & k80) | hasZero(w ^ (k01 * '"')) | hasZero(w ^ (k01 * '\\'));
    if (slash == Slash::Escape) t |= hasZero(w ^ (k01 * '/'));
    return t != 0;
}

// Length of the leading run of s[0..n) that is written as it is. Texts are
// mostly plain: eight bytes at a time, then byte by byte from the word that
// holds the first byte to escape.
std::size_t PlainRun(const char *s, std::size_t n, Slash slash) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, sizeof w);
        if (WordNeedsEscape(w, slash)) break;
    }
    while (i < n && Plain(static_cast<unsigned char>(s[i]), slash)) ++i;
    return i;
}

}  // namespace

std::size_t EscapedLength(const char *s, Slash slash) {
    const std::size_t len = std::strlen(s);
    std::size_t n = 0;
    for (std::size_t i = 0;;) {
        const std::size_t run = PlainRun(s + i, len - i, slash);
        n += run;
        i += run;
        if (i == len) return n;
        n += Kind(static_cast<unsigned char>(s[i])) == 2 ? 6 : 2;
        ++i;
    }
}

char *WriteEscaped(char *out, const char *s, Slash slash) {
    static const char kHex[] = "0123456789abcdef";
    const std::size_t len = std::strlen(s);
    for (std::size_t i = 0;;) {
        const std::size_t run = PlainRun(s + i, len - i, slash);
        std::memcpy(out, s + i, run);
        out += run;
        i += run;
        if (i == len) return out;
        const unsigned char c = static_cast<unsigned char>(s[i++]);
        if (Kind(c) == 2) {
            std::memcpy(out, "\\u00", 4);
            out[4] = kHex[c >> 4];
            out[5] = kHex[c & 0xf];
            out += 6;
        } else {
            *out++ = '\\';
            *out++ = NamedEscape(c);
        }
    }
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
