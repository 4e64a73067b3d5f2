// aprotocol build NAME [ARGS ...]: calls one builder and prints its text.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Commands.h"
#include "LogSink.h"
#include "Tables.h"
#include "common/Catalogue.h"

namespace aptool {

namespace cat = aprot::catalogue;

// Reads a whole decimal integer in lo..hi, both ends included. The bounds differ in signedness so
// that one function serves signed and unsigned 64-bit arguments. Empty text, leading blanks and
// trailing characters are refused as not an integer; a well-formed number outside the bounds gets
// its own message.
long long ParseInteger(const std::string &text, const std::string &name, long long lo, unsigned long long hi) {
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    // strtoll and strtoull skip leading blanks by themselves, so " 5" has to be refused before
    // they run.
    bool ok = !text.empty() && !std::isspace(static_cast<unsigned char>(s[0]));
    long long v = 0;
    unsigned long long u = 0;
    const bool negative = ok && s[0] == '-';
    if (ok && negative) {
        v = std::strtoll(s, &end, 10);
    } else if (ok) {
        // A minus sign never reaches strtoull, which would accept "-1" and wrap it to the largest
        // unsigned value.
        u = std::strtoull(s, &end, 10);
    }
    ok = ok && end && *end == '\0' && end != s;
    if (!ok) throw ToolError(kInput, name + ": \"" + text + "\" is not an integer");
    // On overflow the strto functions return their limit, which may itself lie within lo..hi; only
    // errno tells that apart from a real value.
    const bool inRange = errno != ERANGE && (negative ? v >= lo : u <= hi);
    if (!inRange)
        throw ToolError(kInput, name + ": " + text + " is out of range (" + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ")");
    // A value above the signed maximum keeps its bits: 18446744073709551615 comes back as -1, and
    // a cast to an unsigned 64-bit type restores it.
    return negative ? v : static_cast<long long>(u);
}

// Reads a whole floating-point number. For empty text or a leading blank strtod is not called, end
// stays NULL, and the next check refuses the text.
double ParseReal(const std::string &text, const std::string &name, bool isFloat) {
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    const double d = text.empty() || std::isspace(static_cast<unsigned char>(s[0])) ? 0 : std::strtod(s, &end);
    if (end == nullptr || end == s || *end != '\0') throw ToolError(kInput, name + ": \"" + text + "\" is not a number");
    // ERANGE also reports underflow, where the result is tiny; the test against 1 lets 1e-400
    // through and stops 1e400. For a float, 1e39 is refused although it fits a double, while a
    // typed "inf" passes because it is not finite.
    if ((errno == ERANGE && std::fabs(d) > 1) || (isFloat && std::isfinite(d) && std::fabs(d) > FLT_MAX))
        throw ToolError(kInput, name + ": " + text + " is out of range for " + (isFloat ? "float" : "double"));
    return d;
}

// Parses text that must be exactly one JSON object. The caller owns the returned object and
// releases it with json_object_put; on failure the object is released here before the throw.
json_object *ParseRecordObject(const std::string &text, const std::string &name) {
    json_tokener *tok = json_tokener_new();
    if (tok == nullptr) throw ToolError(kInput, "out of memory");
    json_object *obj = json_tokener_parse_ex(tok, text.c_str(), static_cast<int>(text.size()));
    const json_tokener_error err = json_tokener_get_error(tok);
    // The error and the end position live in the tokener, so both are read before it is freed.
    std::size_t used = json_tokener_get_parse_end(tok);
    json_tokener_free(tok);
    std::string why;
    if (err != json_tokener_success) {
        // json_tokener_continue means the parser still wanted input, as for an object whose
        // closing brace is absent.
        why = err == json_tokener_continue ? "the JSON text ends too early" : json_tokener_error_desc(err);
    } else {
        while (used < text.size() && std::isspace(static_cast<unsigned char>(text[used]))) ++used;
        // The tokener stops after the first value, so a second one, as in "{} {}", shows only as
        // unread text.
        if (used != text.size())
            why = "text after the JSON value";
        else if (!json_object_is_type(obj, json_type_object))
            why = "not a JSON object";
    }
    if (!why.empty()) {
        json_object_put(obj);
        throw ToolError(kInput, name + ": " + why + " (a record is one JSON object of its field names, or null)");
    }
    return obj;
}

// Gathers every unknown key before throwing, so one run reports them all. Names must match
// exactly, case included. The object stays the caller's, also when this throws.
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
    throw ToolError(kInput, "unknown field" + std::string(unknown.find(',') == std::string::npos ? "" : "s") +
                                " for " + record + ": " + unknown + " (its fields: " + fields + ")");
}

// Both limits are inclusive. With required 1 and max 3, four arguments give "takes 1 to 3
// arguments, 4 given"; equal limits print as one number.
void CheckArgumentCount(const char *builder, std::size_t given, std::size_t required, std::size_t max) {
    if (given >= required && given <= max) return;
    std::string takes = required == max ? std::to_string(max) : std::to_string(required) + " to " + std::to_string(max);
    throw ToolError(kUsage, std::string(builder) + " takes " + takes + " argument" + (max == 1 ? "" : "s") + ", " +
                                std::to_string(given) + " given (aprotocol build " + builder + " --help)");
}

namespace {

constexpr std::string_view kPrefix = "AProtocol";

// Applied to both sides of a comparison, this makes the prefix optional in what the user types.
// The result is a view into the argument and must not outlive it.
std::string_view Bare(std::string_view n) {
    if (n.substr(0, kPrefix.size()) == kPrefix) n.remove_prefix(kPrefix.size());
    return n;
}

// The casts matter: tolower is undefined for a negative char, which a non-ASCII byte can be.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Turns an identifier or a name, with or without its prefix, into the builder's full name. Text
// that is wholly a number is looked up only as an identifier.
std::string ResolveBuilder(const std::string &name) {
    char *end = nullptr;
    const long id = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && end && *end == '\0') {
        for (const cat::Outbound &m : cat::kOutbound)
            if (m.id == id) return m.builder;
        throw ToolError(kUsage, "no outbound message has the identifier " + name + " (aprotocol list)");
    }
    for (const OutboundEntry &e : OutboundTable())
        if (Bare(e.builder) == Bare(name)) return e.builder;
    // A name known only to the catalogue still resolves, so that BuildFromArgs can say it cannot
    // be called rather than that it does not exist.
    for (const cat::Outbound &m : cat::kOutbound)
        if (Bare(m.builder) == Bare(name)) return m.builder;
    // A match that differs only in case is suggested, never taken.
    std::string hint;
    for (const OutboundEntry &e : OutboundTable())
        if (SameIgnoringCase(Bare(e.builder), Bare(name))) hint = std::string(" (did you mean ") + e.builder + "?)";
    for (const cat::Outbound &m : cat::kOutbound)
        if (hint.empty() && SameIgnoringCase(Bare(m.builder), Bare(name)))
            hint = std::string(" (did you mean ") + m.builder + "?)";
    throw ToolError(kUsage, "no builder is called \"" + name + "\"" + hint + "; aprotocol list shows them all");
}

namespace {

const OutboundEntry *Find(const std::string &builder) {
    for (const OutboundEntry &e : OutboundTable())
        if (builder == e.builder) return &e;
    return nullptr;
}

std::string FormWords(const cat::Outbound &m) {
    switch (m.form) {
        case cat::Form::Template: return "template, " + std::to_string(m.block) + "-byte block";
        case cat::Form::Json: return "json-c, a block of the text's length";
        case cat::Form::Bare: return "bare query, " + std::to_string(m.block) + "-byte block";
    }
    return {};
}

// Makes a placeholder from a camel-case name: "roadName" becomes "ROAD_NAME". Each capital after
// the first character gets an underscore, so "poiID" becomes "POI_I_D".
std::string Upper(const std::string &s) {
    std::string u;
    for (char c : s) {
        if (std::isupper(static_cast<unsigned char>(c)) && !u.empty()) u += '_';
        u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return u;
}

void PrintHelp(const OutboundEntry &e) {
    std::string usage = std::string("Usage: aprotocol build ") + e.builder;
    for (const ArgInfo &a : e.args) usage += a.nullable ? " [" + Upper(a.name) + "]" : " " + Upper(a.name);
    std::printf("%s\n\n", usage.c_str());
    bool any = false;
    // The loop does not stop at a match, because several messages may share one builder.
    for (const cat::Outbound &m : cat::kOutbound) {
        if (std::strcmp(m.builder, e.builder) != 0) continue;
        any = true;
        std::printf("Builds message %d (%s)", m.id, FormWords(m).c_str());
        if (m.templ) {
            std::printf(":\n  %s\n", m.templ);
            if (m.templ2) std::printf("  or %s\n", m.templ2);
        } else {
            std::printf(".\n");
        }
    }
    if (!any) std::printf("Builds the bare query {\"Id\":%%d} of any identifier, in a 64-byte block.\n");
    if (e.args.empty()) {
        std::printf("\nNo arguments.\n");
        return;
    }
    std::printf("\nArguments, in the builder's order:\n");
    for (const ArgInfo &a : e.args) {
        std::string line = "  " + Upper(a.name);
        // Pads the name to column 24: "  ROAD_NAME" is 11 characters and gets 13 blanks. A name
        // that reaches the column still gets one blank before its type.
        line += std::string(line.size() < 24 ? 24 - line.size() : 1, ' ');
        line += a.type;
        if (a.nullable) line += "; leave it out for NULL";
        std::printf("%s\n", line.c_str());
        if (!a.detail.empty())
            std::printf("    fields (missing ones keep these defaults; null passes NULL):\n%s", a.detail.c_str());
    }
}

}  // namespace

// Returns the built text, which the caller must free, or NULL when help was printed instead. A
// refusal by the library is thrown, so NULL has only that one meaning.
char *BuildFromArgs(const std::string &name, const std::vector<std::string> &rest) {
    const std::string builder = ResolveBuilder(name);
    const OutboundEntry *e = Find(builder);
    if (e == nullptr)
        throw ToolError(kInput, builder + " is in the catalogue, but this build of the tool cannot call it yet");
    std::vector<std::string> values;
    bool afterDashes = false;
    for (const std::string &r : rest) {
        // Help wins over values already collected, wherever it stands before "--".
        if (!afterDashes && (r == "--help" || r == "-h")) {
            PrintHelp(*e);
            return nullptr;
        }
        // Only the first "--" is dropped; after it, "--help" or another "--" is passed on as a
        // value.
        if (!afterDashes && r == "--") {
            afterDashes = true;
            continue;
        }
        values.push_back(r);
    }
    char *text = e->call(values);
    if (text == nullptr) throw ToolError(kInput, builder + " returned NULL: the library refused these values");
    return text;
}

int RunBuild(const std::string &name, const std::vector<std::string> &rest, int logLevel) {
    char *text = nullptr;
    {
        // The log lives only in this block, so it is gone before the text is printed, and also
        // when the build throws.
        StderrLog log(logLevel);
        text = BuildFromArgs(name, rest);
    }
    if (text == nullptr) return kOk;  // the help was asked for
    std::printf("%s\n", text);
    std::free(text);
    return kOk;
}

}  // namespace aptool
