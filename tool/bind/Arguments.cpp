/*
 * Converts command-line words into the integers, reals and record objects that builders take, and
 * words the errors for those it refuses. A call starts with the argument count; then each Arg in
 * Bindings.h parses its own word, and a record's Arg checks for unknown names after its fields
 * have been visited. Failures leave as ToolError, kUsage for a wrong count and kInput for a bad
 * value, with the argument, record or builder named in the text.
 */
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bind/Bindings.h"
#include "text/Json.h"

namespace aptool {

// Accepts a whole decimal integer between lo and hi. The result is a long long even for unsigned
// 64-bit types: 18446744073709551615 comes back as -1, and the caller's cast to its own type
// restores it. For an 8-bit unsigned type (0 to 255), "300" fails against hi and "-1" against lo.
long long ParseInteger(const std::string &text, const std::string &name, long long lo, unsigned long long hi) {
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    // strtoll and strtoull skip leading blanks, so a word that starts with one is refused before
    // they see it.
    bool ok = !text.empty() && !std::isspace(static_cast<unsigned char>(s[0]));
    long long v = 0;
    unsigned long long u = 0;
    const bool negative = ok && s[0] == '-';
    if (ok && negative) {
        v = std::strtoll(s, &end, 10);
    } else if (ok) {
        // Values without a minus sign go through the unsigned parser to reach the upper half of 64
        // bits. Negative ones must not: strtoull would accept "-1" and wrap it to a huge number.
        u = std::strtoull(s, &end, 10);
    }
    ok = ok && end && *end == '\0' && end != s;
    if (!ok) throw ToolError(kInput, name + ": \"" + text + "\" is not an integer");
    // The errno test is needed as well as the bounds: on overflow strtoull returns its maximum,
    // which would pass u <= hi for an unsigned 64-bit type.
    const bool inRange = errno != ERANGE && (negative ? v >= lo : u <= hi);
    if (!inRange)
        throw ToolError(kInput, name + ": " + text + " is out of range (" + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ")");
    return negative ? v : static_cast<long long>(u);
}

double ParseReal(const std::string &text, const std::string &name, bool isFloat) {
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    // For an empty word or a leading blank strtod is not called and end stays null, which the next
    // test reports as not a number.
    const double d = text.empty() || std::isspace(static_cast<unsigned char>(s[0])) ? 0 : std::strtod(s, &end);
    if (end == nullptr || end == s || *end != '\0') throw ToolError(kInput, name + ": \"" + text + "\" is not a number");
    // ERANGE also marks underflow, so only large results are refused: "1e400" fails while "1e-400"
    // passes as a value at or near zero. For a float "1e39" fails, but a written "inf" is let
    // through.
    if ((errno == ERANGE && std::fabs(d) > 1) || (isFloat && std::isfinite(d) && std::fabs(d) > FLT_MAX))
        throw ToolError(kInput, name + ": " + text + " is out of range for " + (isFloat ? "float" : "double"));
    return d;
}

const char *JsonTypeWords(json_type t) {
    switch (t) {
        case json_type_array: return "an array";
        case json_type_string: return "a string";
        case json_type_int:
        case json_type_double: return "a number";
        case json_type_boolean: return "a boolean";
        case json_type_null: return "null";
        case json_type_object: return "an object";
    }
    return "something else";
}

// Returns a reference the caller must release with json_object_put. Every other outcome throws, so
// the result is never NULL.
json_object *ParseRecordObject(const std::string &text, const std::string &name) {
    const std::string what = "; a record is one JSON object of its field names, or null (the builder's --help "
                             "lists them)";
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    if (first == text.size()) throw ToolError(kInput, name + ": the argument is empty, not a JSON object" + what);
    if (text[first] != '{') {
        // A lone number or word is not a record, whatever json-c makes of
        // it: say what it is instead of how its parse ended.
        const Whole v = ParseWholeText(text);
        if (!v.Ok()) throw ToolError(kInput, name + ": the argument must be a JSON object, and " + text + " is not JSON" + what);
        // json-c represents JSON null as a NULL pointer, so a successful parse can still hold no
        // value.
        const std::string is = v.value != nullptr ? JsonTypeWords(json_object_get_type(v.value.get())) : "null";
        throw ToolError(kInput, name + ": the argument must be a JSON object, not " + is + " (" + text + ")" + what);
    }
    Whole obj = ParseWholeText(text);
    switch (obj.fault) {
        case Whole::Fault::None: break;
        case Whole::Fault::CutShort: throw ToolError(kInput, name + ": the JSON object ends too early" + what);
        case Whole::Fault::NotJson: throw ToolError(kInput, name + ": " + obj.jsonWhy + what);
        case Whole::Fault::TextAfter: throw ToolError(kInput, name + ": text after the JSON object" + what);
    }
    return obj.value.release();
}

// Relies on known having been filled by the visit of the record's fields, so it must run after
// VisitFields. All unknown names are gathered first and reported in one error.
void CheckUnknownFields(json_object *obj, const std::vector<std::string> &known, const std::string &record) {
    std::string unknown;
    json_object_object_foreach(obj, key, val) {
        (void)val;
        bool found = false;
        for (const std::string &k : known) found = found || k == key;
        if (!found) unknown += (unknown.empty() ? "" : ", ") + std::string(key);
    }
    if (unknown.empty()) return;
    std::string fields;
    for (const std::string &k : known) fields += (fields.empty() ? "" : ", ") + k;
    // The plural is read off the separator: one name has no comma, while "x, y" gives "unknown
    // fields".
    throw ToolError(kInput, "unknown field" + std::string(unknown.find(',') == std::string::npos ? "" : "s") +
                                " for " + record + ": " + unknown + " (its fields: " + fields + ")");
}

// required counts up to the last argument that may not be left out. With required 1 and max 3,
// four values give "takes 1 to 3 arguments, 4 given".
void CheckArgumentCount(const char *builder, std::size_t given, std::size_t required, std::size_t max) {
    if (given >= required && given <= max) return;
    std::string takes = required == max ? std::to_string(max) : std::to_string(required) + " to " + std::to_string(max);
    throw ToolError(kUsage, std::string(builder) + " takes " + takes + " argument" + (max == 1 ? "" : "s") + ", " +
                                std::to_string(given) + " given (aprotocol build " + builder + " --help)");
}

// Removes the prefix at most once and leaves other names as they are. The result is a view into
// the caller's text and must not outlive it.
std::string_view Bare(std::string_view n) {
    if (n.substr(0, kPrefix.size()) == kPrefix) n.remove_prefix(kPrefix.size());
    return n;
}

}  // namespace aptool
