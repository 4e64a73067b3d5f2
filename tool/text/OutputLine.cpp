/*
 * Builds output piece by piece, as JSON or in a plainer name=value form. open_ is a stack with one
 * flag for each open object or array, telling whether it already holds something; Key and Value
 * read it to place separators. Key then sets afterKey_, so that the next value joins its name
 * without a separator. Every End pops the flag its Begin pushed, so the calls must nest.
 */
#include "text/OutputLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/Escape.h"

namespace aptool {

namespace {

// Shortest digits that read back as the same F. The type matters: 0.1f gives 0.1, but widened to
// double it would give 0.10000000149011612.
template <class F>
void AppendShortest(std::string &s, F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

}  // namespace

// The first snprintf only measures: 1.5 with two decimals needs 4. The second writes those and
// puts its NUL on the string's own terminator, hence size() + 1.
std::string Fixed(double v, int decimals) {
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    if (n <= 0) return std::string();
    std::string s(static_cast<std::size_t>(n), '\0');
    std::snprintf(s.data(), s.size() + 1, "%.*f", decimals, v);
    return s;
}

// Called before each value is written. In an array the first call finds false and writes nothing,
// the second finds true and writes the separator; outside any container there is none.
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

namespace {

// Whether JSON takes the bytes as they are between quotes.
bool PlainJson(std::string_view t) {
    // Bytes from 0x7f up are left to AppendJsonText, which checks the UTF-8.
    for (const char c : t) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f || u == '"' || u == '\\') return false;
    }
    return true;
}

// Appends the decimal digits of v in one go.
template <class I>
void AppendInteger(std::string &s, I v) {
    // The longest 64-bit values take 20 characters, sign included.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

}  // namespace

void Out::Key(std::string_view name) {
    if (!open_.empty()) {
        if (open_.back()) s_ += form_ == Form::Json ? "," : " ";
        open_.back() = true;
    }
    if (form_ == Form::Json && PlainJson(name)) {
        // most names: "name": in one append
        const std::size_t at = s_.size();
        // Three more than the name: two quotes and the colon. The pointer is taken after the
        // resize, which may move the buffer.
        s_.resize(at + name.size() + 3);
        char *p = &s_[at];
        *p++ = '"';
        std::memcpy(p, name.data(), name.size());
        p[name.size()] = '"';
        p[name.size() + 1] = ':';
    } else if (form_ == Form::Json) {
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
    // Must come before the push, so that it marks the enclosing container's flag and not the new
    // one.
    Value();
    s_ += '{';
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
    AppendInteger(s_, v);
}

void Out::UInt(unsigned long long v) {
    Value();
    AppendInteger(s_, v);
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
    // NaN is tested first because it compares false with 0 and would come out as -Infinity.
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

// Bytes 01 02 03 give "AQID" in JSON and <3 bytes AQID> in text; no bytes give "" and <0 bytes>.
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
        if (n) {
            s_ += ' ';
            s_ += Base64(p, n);
        }
        s_ += '>';
    }
}

void Out::Word(std::string_view w) {
    if (form_ == Form::Json) {
        // Text calls Value itself; calling it here as well would add a second separator.
        Text(w);
    } else {
        Value();
        s_.append(w.data(), w.size());
    }
}

// The digits go out unquoted and unchecked, so in JSON the caller must pass a valid number.
void Out::Number(std::string_view digits) {
    Value();
    s_.append(digits.data(), digits.size());
}

}  // namespace aptool
