/*
 * Turns text, JSON and numbers into the strings a page is built from. The two text escapers share
 * one setting, kShown, so both treat a given character alike; otherwise the functions keep no
 * state and can be called in any order.
 */
#include "report/Markup.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "text/Clamp.h"
#include "text/Escape.h"
#include "text/OutputLine.h"

namespace aptool::report {

namespace {

constexpr Visibility kShown{"\t", true};

}  // namespace

std::string Visible(std::string_view t) {
    std::string s;
    s.reserve(t.size());
    AppendVisible(s, t, kShown);
    return s;
}

std::string Html(std::string_view t) {
    std::string s;
    AppendMarkup(s, t, kShown);
    return s;
}

std::string ScriptSafe(const std::string &json) {
    std::string s;
    s.reserve(json.size() + json.size() / 16);
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            s += "\\u003c";
        } else if (c == '>') {
            s += "\\u003e";
        } else if (c == '&') {
            s += "\\u0026";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            s += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The loop's own step passes the first of the three bytes.
            i += 2;
        } else {
            s.push_back(c);
        }
    }
    return s;
}

// A source expression for a Content-Security-Policy. The hash covers the exact bytes, so take it
// after the last change to the text.
std::string ScriptHash(const std::string &text) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char *>(text.data()), text.size());
    return "'sha256-" + Base64(h, sizeof h) + "'";
}

std::string Num(double v) {
    Out o(Out::Form::Json);
    o.Real(v);
    return o.str();
}

std::string UtcTime(double t) {
    // Floor, not truncation, keeps the milliseconds positive before 1970: -0.25 gives second -1
    // and 750 ms.
    const std::time_t whole = ClampTo<std::time_t>(std::floor(t));
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char b[64];
    // A tiny negative time can round to a fraction of 1.0, hence the cap at 999 below.
    const int ms = ClampTo<int>(std::floor((t - std::floor(t)) * 1000));
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, std::min(ms, 999));
    return b;
}

std::string Duration(double s) {
    const long whole = ClampTo<long>(s);
    const long h = whole / 3600, m = (whole % 3600) / 60;
    // 3725.5 leaves 5.5 after 1 h and 2 min.
    const double sec = s - static_cast<double>(h * 3600 + m * 60);
    char b[64];
    if (h > 0)
        std::snprintf(b, sizeof b, "%ld h %02ld min %04.1f s", h, m, sec);
    else if (m > 0)
        std::snprintf(b, sizeof b, "%ld min %04.1f s", m, sec);
    else
        std::snprintf(b, sizeof b, "%.1f s", sec);
    return b;
}

}  // namespace aptool::report
