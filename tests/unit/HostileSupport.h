// Hostile member values and what json-c makes of them, shared by the hostile
// input tests. The conversions are json-c's (0.16, the version this library
// is built against on both targets); HostileJsonC checks each row against the
// json-c at hand before any message test relies on it.
#ifndef APROTOCOL_TEST_HOSTILE_SUPPORT_H
#define APROTOCOL_TEST_HOSTILE_SUPPORT_H

#include <json-c/json.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace hostile {

// One member value as it stands in a message, and what json-c's readers give
// for it: json_object_get_int, json_object_get_double and
// json_object_get_string read as a C text (up to its first NUL).
struct Value {
    std::string name;
    std::string json;
    bool null = false;      // JSON null: a reader takes it for an absent member
    bool unparsable = false;  // json-c refuses the whole text: the message is dropped
    int i = 0;
    double d = 0;
    std::string text;
};

// Nesting of `depth` arrays around 1, and json-c's text of it.
inline std::string Nested(int depth) { return depth == 0 ? "1" : "[" + Nested(depth - 1) + "]"; }
inline std::string NestedText(int depth) { return depth == 0 ? "1" : "[ " + NestedText(depth - 1) + " ]"; }

inline const std::vector<Value> &Values() {
    static const std::vector<Value> v = [] {
        const double inf = std::numeric_limits<double>::infinity();
        const std::string mega(1 << 20, 'x');
        std::vector<Value> t = {
            // Wrong JSON types.
            {"number-prefixed string", R"("12abc")", false, false, 12, 0, "12abc"},
            {"word", R"("abc")", false, false, 0, 0, "abc"},
            {"numeric string", R"("30409")", false, false, 30409, 30409, "30409"},
            {"empty string", R"("")", false, false, 0, 0, ""},
            {"blank-led string", R"("  42")", false, false, 42, 42, "  42"},
            {"exponent string", R"("1e5")", false, false, 1, 100000, "1e5"},
            {"string past 32 bits", R"("2147483648")", false, false, INT_MAX, 2147483648.0, "2147483648"},
            {"string with a NUL", R"("\u0000x")", false, false, 0, 0, ""},
            {"escaped non-ASCII", R"("\u00e9\ud83d\ude00")", false, false, 0, 0, "\xc3\xa9\xf0\x9f\x98\x80"},
            {"object", R"({"a":1})", false, false, 0, 0, R"({ "a": 1 })"},
            {"array", "[1,2]", false, false, 0, 0, "[ 1, 2 ]"},
            {"null", "null", true, false, 0, 0, ""},
            {"true", "true", false, false, 1, 1, "true"},
            {"false", "false", false, false, 0, 0, "false"},
            // Numbers past 32 and 64 bits: json-c saturates, it never wraps.
            {"int past 32 bits", "2147483648", false, false, INT_MAX, 2147483648.0, "2147483648"},
            {"int below 32 bits", "-2147483649", false, false, INT_MIN, -2147483649.0, "-2147483649"},
            {"2^32", "4294967296", false, false, INT_MAX, 4294967296.0, "4294967296"},
            {"int past 63 bits", "9223372036854775808", false, false, INT_MAX, 9223372036854775808.0,
             "9223372036854775808"},
            {"int past 64 bits", "18446744073709551616", false, false, INT_MAX, 18446744073709551616.0,
             "18446744073709551615"},
            {"int below 64 bits", "-9223372036854775809", false, false, INT_MIN, -9223372036854775808.0,
             "-9223372036854775808"},
            // Doubles: truncated toward zero for ints, saturated at the ends.
            {"1e308", "1e308", false, false, INT_MAX, 1e308, "1e308"},
            {"-1e308", "-1e308", false, false, INT_MIN, -1e308, "-1e308"},
            {"1e309", "1e309", false, false, INT_MAX, inf, "1e309"},
            {"negative zero", "-0.0", false, false, 0, -0.0, "-0.0"},
            {"12.9", "12.9", false, false, 12, 12.9, "12.9"},
            {"-12.9", "-12.9", false, false, -12, -12.9, "-12.9"},
            // NaN as an int is 0 on every target (json-c alone casts it unchecked).
            {"NaN", "NaN", false, false, 0, std::numeric_limits<double>::quiet_NaN(), "NaN"},
            {"-Infinity", "-Infinity", false, false, INT_MIN, -inf, "-Infinity"},
            // Size and depth.
            {"a megabyte of text", "\"" + mega + "\"", false, false, 0, 0, mega},
            // json-c takes 32 levels: the message object, 30 arrays and the
            // number in the innermost one; one more level and it refuses the
            // whole text.
            {"30 nested arrays", Nested(30), false, false, 0, 0, NestedText(30)},
            {"31 nested arrays", Nested(31), false, true, 0, 0, ""},
            // Not JSON at all.
            {"hexadecimal", "0x1F", false, true, 0, 0, ""},
        };
        return t;
    }();
    return v;
}

// Whether json-c refuses a message that holds `h` inside `levels` arrays or
// objects below the message object: 32 levels in all, the innermost number
// included.
inline bool Refused(const Value &h, int levels) {
    int open = 0;
    while (open < static_cast<int>(h.json.size()) && (h.json[open] == '[' || h.json[open] == '{')) ++open;
    return h.unparsable || open + levels > 30;
}

// Two doubles alike: the same value, NaN for NaN, and the same sign of zero.
inline bool Same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace hostile

#endif
