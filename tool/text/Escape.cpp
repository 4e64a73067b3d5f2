/*
 * Two escapers stand on one UTF-8 scanner. Utf8Length decides whether the bytes at a position form
 * a valid sequence, TerminalControl picks out the valid ones that a terminal would act on, and the
 * writers then copy or escape what they found. AppendEscaped serves JSON and plain text through a
 * style table; AppendVisible serves log lines and, through AppendMarkup, XML and HTML. The Append
 * functions add to the caller's string, and nothing is kept between calls.
 */
#include "text/Escape.h"

#include <sodium.h>

namespace aptool {

namespace {

// Both digits are written even for small values, 0x0a as 0a: the JSON prefixes hold two digits and
// need exactly two more.
void Hex2(std::string &s, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    s += kHex[c >> 4];
    s += kHex[c & 15];
}

}  // namespace

// The bytes are decoded unchecked, so len must come from Utf8Length. Lengths 2 and 3 are enough
// because the code points looked for lie between U+0080 and U+2069. C2 9B gives 2 << 6 | 0x1B =
// 0x9B, a C1 control; E2 80 AE gives 0x202E, an override.
unsigned TerminalControl(const unsigned char *p, std::size_t len) {
    unsigned cp = 0;
    if (len == 2)
        cp = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    else if (len == 3)
        cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    else
        return 0;
    const bool c1 = cp >= 0x80 && cp <= 0x9F;  // 8-bit CSI, OSC, ... as a terminal may take them
    const bool bidi = cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                      (cp >= 0x2066 && cp <= 0x2069);  // they reorder what follows on the line
    return c1 || bidi ? cp : 0;
}

namespace {

void AppendCodePoint(std::string &s, unsigned cp, const char *digits) {
    s += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(cp >> shift) & 15];
}

}  // namespace

// Reads p[0] before looking at n, so n must be at least 1. The second byte alone has a range that
// depends on the first: E0 80 80 fails because 0x80 is below 0xA0.
std::size_t Utf8Length(const unsigned char *p, std::size_t n) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;   // no overlong forms
        if (c == 0xED) hi = 0x9F;   // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
        // A continuation byte, C0 or C1 (which could only start overlong forms), or F5 and above.
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid. This test has to come before
    // p[1] and later bytes are read.
    if (n < len) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return len;
}

// A sequence that starts before `max` is written whole, so the result can exceed `max`: with max
// 2, the letter a followed by C3 A9 returns 3.
std::size_t AppendVisible(std::string &s, std::string_view t, const Visibility &v, std::size_t max) {
    const char *digits = v.upper ? "0123456789ABCDEF" : "0123456789abcdef";
    const auto *p = reinterpret_cast<const unsigned char *>(t.data());
    std::size_t i = 0;
    while (i < t.size() && i < max) {
        const unsigned char c = p[i];
        std::size_t n = Utf8Length(p + i, t.size() - i);
        // n == 3 guarantees that the two later bytes can be read. With n at 0 the first byte is
        // escaped alone, and the next two rounds find continuation bytes that start no sequence:
        // EF BF BE becomes \xef\xbf\xbe.
        if (n == 3 && v.nonCharacters && c == 0xEF && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF))
            n = 0;  // its three bytes, each on its own
        // Tested before `keep`, which holds single bytes only and so cannot let these characters
        // through.
        if (const unsigned cp = TerminalControl(p + i, n)) {
            AppendCodePoint(s, cp, digits);
            i += n;
        } else if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7f) && v.keep.find(static_cast<char>(c)) == std::string_view::npos)) {
            s += "\\x";
            s += digits[c >> 4];
            s += digits[c & 15];
            ++i;
        } else {
            s.append(t.data() + i, n);
            i += n;
        }
    }
    return i;
}

// Escaping runs first and the references second; the escapes consist of a backslash, letters and
// digits, which the second pass leaves alone. A line feed reaches the switch only if `v.keep`
// holds it: it then becomes &#10;, otherwise it is already \x0a.
void AppendMarkup(std::string &s, std::string_view t, const Visibility &v) {
    std::string visible;
    visible.reserve(t.size());
    AppendVisible(visible, t, v);
    for (const char c : visible) {
        switch (c) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            case '\'': s += "&apos;"; break;
            case '\n': s += "&#10;"; break;  // kept in attributes, too
            case '\t': s += "&#9;"; break;
            default: s.push_back(c);
        }
    }
}

namespace {

// How one escaping style writes what it cannot pass through as it is.
struct EscapeStyle {
    bool short_bf;          // \b and \f as their short escapes
    bool escape_del;        // 0x7f escaped like a control byte
    const char *control;    // prefix of a control byte's two hex digits
    const char *invalid;    // prefix of a byte that is not valid UTF-8
};

constexpr EscapeStyle kJsonStyle{true, false, "\\u00", "\\udc"};
constexpr EscapeStyle kPlainStyle{false, true, "\\x", "\\x"};

void AppendEscaped(std::string &s, const char *text, std::size_t n, const EscapeStyle &style) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    std::size_t i = 0;
    while (i < n) {
        // a run of bytes that go out as they are, in one append
        std::size_t j = i;
        while (j < n && p[j] >= 0x20 && p[j] < 0x7f && p[j] != '"' && p[j] != '\\') ++j;
        if (j > i) {
            s.append(text + i, j - i);
            i = j;
            continue;
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
                case '"': s += "\\\""; break;
                case '\\': s += "\\\\"; break;
                case '\n': s += "\\n"; break;
                case '\r': s += "\\r"; break;
                case '\t': s += "\\t"; break;
                case '\b':
                case '\f':
                    if (style.short_bf) {
                        s += c == '\b' ? "\\b" : "\\f";
                        break;
                    }
                    [[fallthrough]];
                default:
                    // DEL gets here too: JSON permits it raw, so that style copies it, while the
                    // plain style writes \x7f. A backspace in the plain style falls through to
                    // become \x08.
                    if (c < 0x20 || (style.escape_del && c == 0x7f)) {
                        s += style.control;
                        Hex2(s, c);
                    } else {
                        s += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t len = Utf8Length(p + i, n - i);
        if (len == 0) {
            s += style.invalid;
            Hex2(s, c);
            // One byte only, so that good text after a broken start is still recognised: C3 41 in
            // the plain style gives \xc3 and then A.
            ++i;
        } else if (const unsigned cp = TerminalControl(p + i, len)) {
            // valid, but a terminal would act on it
            AppendCodePoint(s, cp, "0123456789abcdef");
            i += len;
        } else {
            s.append(text + i, len);
            i += len;
        }
    }
}

}  // namespace

void AppendJsonText(std::string &s, const char *text, std::size_t n) { AppendEscaped(s, text, n, kJsonStyle); }

void AppendPlainText(std::string &s, const char *text, std::size_t n) { AppendEscaped(s, text, n, kPlainStyle); }

std::string Base64(const unsigned char *p, std::size_t n) {
    // One input byte needs four characters and the NUL, so five here and four after pop_back;
    // empty input leaves an empty string.
    std::string s(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(s.data(), s.size(), p, n, sodium_base64_VARIANT_ORIGINAL);
    s.pop_back();  // the terminating NUL that the length counts
    return s;
}

std::string Printable(std::string_view text, std::size_t max) {
    std::string s;
    // The size added is that of the raw text, not of its escaped form. It is left out when the
    // last sequence crosses `max` but ends the text, as with 201 bytes whose final two-byte
    // character starts at index 199.
    if (AppendVisible(s, text, Visibility{}, max) < text.size()) s += " ... (" + std::to_string(text.size()) + " bytes)";
    return s;
}

}  // namespace aptool
