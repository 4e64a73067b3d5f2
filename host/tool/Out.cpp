#include "Out.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace aptool {

namespace {

void Hex2(std::string &s, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    s += kHex[c >> 4];
    s += kHex[c & 15];
}

// Without a precision, to_chars writes the fewest digits that read back as the same value of type
// F, whatever the locale. The type matters: the float 0.1f gives 0.1, but widened to double it
// would give 0.10000000149011612. The 64 bytes are ample for either type.
template <class F>
void AppendShortest(std::string &s, F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

}  // namespace

// Reads p[0] at once, so n must be at least 1. E2 82 AC gives 3, but the same bytes with n = 2
// give 0. The lead bytes C0 and C1 are refused because they could only start overlong forms.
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
        return 0;
    }
    // Must come before the checks below, which read up to p[len - 1].
    if (n < len) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return len;
}

void AppendJsonText(std::string &s, const char *text, std::size_t n) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
                case '"': s += "\\\""; break;
                case '\\': s += "\\\\"; break;
                case '\b': s += "\\b"; break;
                case '\f': s += "\\f"; break;
                case '\n': s += "\\n"; break;
                case '\r': s += "\\r"; break;
                case '\t': s += "\\t"; break;
                default:
                    if (c < 0x20) {
                        s += "\\u00";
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
            s += "\\udc";
            Hex2(s, c);
            ++i;
        } else {
            s.append(text + i, len);
            i += len;
        }
    }
}

void AppendPlainText(std::string &s, const char *text, std::size_t n) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
                case '"': s += "\\\""; break;
                case '\\': s += "\\\\"; break;
                case '\n': s += "\\n"; break;
                case '\r': s += "\\r"; break;
                case '\t': s += "\\t"; break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        s += "\\x";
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
            s += "\\x";
            Hex2(s, c);
            ++i;
        } else {
            s.append(text + i, len);
            i += len;
        }
    }
}

std::string Base64(const unsigned char *p, std::size_t n) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    s.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (unsigned{p[i]} << 16) | (unsigned{p[i + 1]} << 8) | p[i + 2];
        s += kAlphabet[v >> 18];
        s += kAlphabet[(v >> 12) & 63];
        s += kAlphabet[(v >> 6) & 63];
        s += kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const unsigned v = unsigned{p[i]} << 16;
        s += kAlphabet[v >> 18];
        s += kAlphabet[(v >> 12) & 63];
        s += "==";
    } else if (n - i == 2) {
        const unsigned v = (unsigned{p[i]} << 16) | (unsigned{p[i + 1]} << 8);
        s += kAlphabet[v >> 18];
        s += kAlphabet[(v >> 12) & 63];
        s += kAlphabet[(v >> 6) & 63];
        s += '=';
    }
    return s;
}

// After a key no separator is due, since Key has already written it and marked the object as
// filled. Otherwise the first value in a container gets none and later ones do: 1 and 2 in an
// array give [1,2] in JSON and [1 2] in text. Outside a container nothing is added.
void Out::Value() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) {
        if (open_.back()) s_ += form_ == Form::Json ? "," : " ";
        open_.back() = true;
    }
}

void Out::Key(std::string_view name) {
    if (!open_.empty()) {
        if (open_.back()) s_ += form_ == Form::Json ? "," : " ";
        open_.back() = true;
    }
    if (form_ == Form::Json) {
        s_ += '"';
        AppendJsonText(s_, name.data(), name.size());
        s_ += "\":";
    } else {
        s_.append(name.data(), name.size());
        s_ += '=';
    }
    afterKey_ = true;
}

void Out::BeginObject() {
    Value();
    s_ += '{';
    // Pushed after Value, so that the separator is decided by the enclosing container and the new
    // one starts empty.
    open_.push_back(false);
}

void Out::EndObject() {
    open_.pop_back();
    s_ += '}';
}

void Out::BeginArray() {
    Value();
    s_ += '[';
    open_.push_back(false);
}

void Out::EndArray() {
    open_.pop_back();
    s_ += ']';
}

void Out::Int(long long v) {
    Value();
    s_ += std::to_string(v);
}

void Out::UInt(unsigned long long v) {
    Value();
    s_ += std::to_string(v);
}

namespace {

// JSON has no NaN or infinity; such values (json-c reads NaN and Infinity
// literals) are kept as the words JavaScript uses for them.
template <class F>
void RealValue(std::string &s, Out::Form form, F v) {
    if (std::isfinite(v)) {
        AppendShortest(s, v);
        return;
    }
    const char *w = std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity";
    if (form == Out::Form::Json) {
        s += '"';
        s += w;
        s += '"';
    } else {
        s += w;
    }
}

}  // namespace

void Out::Real(double v) {
    Value();
    RealValue(s_, form_, v);
}

void Out::Real(float v) {
    Value();
    RealValue(s_, form_, v);
}

void Out::Bool(bool v) {
    Value();
    s_ += v ? "true" : "false";
}

void Out::Null() {
    Value();
    s_ += form_ == Form::Json ? "null" : "NULL";
}

void Out::Text(const char *p, std::size_t n) {
    Value();
    s_ += '"';
    if (form_ == Form::Json)
        AppendJsonText(s_, p, n);
    else
        AppendPlainText(s_, p, n);
    s_ += '"';
}

void Out::Bytes(const unsigned char *p, std::size_t n) {
    Value();
    if (form_ == Form::Json) {
        s_ += '"';
        s_ += Base64(p, n);
        s_ += '"';
    } else {
        s_ += '<';
        s_ += std::to_string(n);
        s_ += " bytes";
        // No bytes give <0 bytes>, while the three bytes of "abc" give <3 bytes YWJj>.
        if (n) {
            s_ += ' ';
            s_ += Base64(p, n);
        }
        s_ += '>';
    }
}

void Out::Word(std::string_view w) {
    if (form_ == Form::Json) {
        // Text calls Value itself; calling it here as well would put a stray comma after the key.
        Text(w);
    } else {
        Value();
        s_.append(w.data(), w.size());
    }
}

}  // namespace aptool
