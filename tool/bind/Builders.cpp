#include "bind/Builders.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "bind/Bindings.h"
#include "bind/Catalogue.h"
#include "text/IdList.h"
#include "text/Json.h"

namespace aptool {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

namespace {

// The identifier NAME gives as digits; 0 when it is a name.
int IdentifierIn(const std::string &name) {
    int id = 0;
    return DecimalId(name, &id) ? id : 0;
}

}  // namespace

std::string ResolveBuilder(const std::string &name) {
    if (const int id = IdentifierIn(name)) {
        for (const cat::Outbound &m : cat::kOutbound)
            if (m.id == id) return m.builder;
        throw ToolError(kUsage, "no outbound message has the identifier " + name + " (aprotocol list)");
    }
    for (const OutboundEntry &e : OutboundTable())
        if (Bare(e.builder) == Bare(name)) return e.builder;
    for (const cat::Outbound &m : cat::kOutbound)
        if (Bare(m.builder) == Bare(name)) return m.builder;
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

std::string Upper(const std::string &s) {
    std::string u;
    for (char c : s) {
        if (std::isupper(static_cast<unsigned char>(c)) && !u.empty()) u += '_';
        u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return u;
}

// A builder with several catalogue rows picks the identifier by its last
// argument, the selector. Which value gives which identifier is the
// builder's own rule: the tool finds it by building with these values.
constexpr const char *kSelectorProbes[] = {"0", "1", "-1"};

std::vector<int> IdsOf(const char *builder) {
    std::vector<int> ids;
    for (const cat::Outbound &m : cat::kOutbound)
        if (std::strcmp(m.builder, builder) == 0) ids.push_back(m.id);
    return ids;
}

bool HasSelector(const OutboundEntry &e) { return IdsOf(e.builder).size() > 1 && !e.args.empty(); }

// The "Id" of a text a builder made; 0 when it has none.
int IdOfText(const char *text) {
    json_object *root = json_tokener_parse(text);
    json_object *id = nullptr;
    const int v = json_object_object_get_ex(root, "Id", &id) ? json_object_get_int(id) : 0;
    json_object_put(root);
    return v;
}

// Builds `values` with `selector` appended (or in place, when given) and
// returns the identifier it gives; `text` keeps the text, or frees it.
int BuildProbe(const OutboundEntry &e, std::vector<std::string> values, const char *selector, char **text) {
    values.push_back(selector);
    char *t = e.call(values);
    const int id = t ? IdOfText(t) : 0;
    if (text)
        *text = t;
    else
        std::free(t);
    return id;
}

// Which selectors give which identifier, found with placeholder values for
// the other arguments; empty when the builder refuses them.
std::map<int, std::vector<std::string>> SelectorMap(const OutboundEntry &e) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i + 1 < e.args.size(); ++i)
        values.push_back(e.args[i].type.rfind("JSON object", 0) == 0 ? "{}" : e.args[i].type == "text" ? "x" : "0");
    std::map<int, std::vector<std::string>> found;
    try {
        for (const char *p : kSelectorProbes) found[BuildProbe(e, values, p, nullptr)].push_back(p);
    } catch (const ToolError &) {
        found.clear();
    }
    return found;
}

// The message built for an identifier given as NAME: the selector it needs
// when the selector is left out, an error when the one given builds another.
char *BuildSelected(const OutboundEntry &e, std::vector<std::string> values, int wanted) {
    const std::size_t k = e.args.size() - 1;
    const std::string sel = Upper(e.args[k].name);
    const std::string help = " (aprotocol build " + std::string(e.builder) + " --help)";
    if (values.size() == k + 1) {
        const std::string given = values.back();
        values.pop_back();
        char *text = nullptr;
        const int id = BuildProbe(e, values, given.c_str(), &text);
        if (text && id != wanted) {
            std::free(text);
            throw ToolError(kInput, sel + " " + given + " builds " + std::to_string(id) + ", not " +
                                        std::to_string(wanted) + "; leave " + sel + " out to build " +
                                        std::to_string(wanted) + help);
        }
        return text;
    }
    if (values.size() != k) {
        std::string names;
        for (std::size_t i = 0; i < k; ++i) names += (i ? " " : "") + Upper(e.args[i].name);
        throw ToolError(kUsage, std::string(e.builder) + " takes " + names + " when NAME is the identifier " +
                                    std::to_string(wanted) + ", which fixes " + sel + "; " +
                                    std::to_string(values.size()) + " argument" + (values.size() == 1 ? "" : "s") +
                                    " given" + help);
    }
    for (const char *p : kSelectorProbes) {
        char *text = nullptr;
        if (BuildProbe(e, values, p, &text) == wanted) return text;
        std::free(text);
    }
    throw ToolError(kInput, "no " + sel + " tried builds " + std::to_string(wanted) + help);
}

void PrintSelectors(const OutboundEntry &e, std::FILE *to) {
    const std::map<int, std::vector<std::string>> found = SelectorMap(e);
    if (found.empty()) return;
    const std::string sel = Upper(e.args.back().name);
    std::fprintf(to, "\nThe message %s picks:\n", sel.c_str());
    for (const auto &[id, values] : found) {
        std::string v;
        if (found.size() == 2 && values.size() > 1) {
            // the other identifier has one selector; this one the rest
            const auto &other = found.begin()->first == id ? found.rbegin()->second : found.begin()->second;
            v = "any but " + other.front();
        } else {
            for (const std::string &x : values) v += (v.empty() ? "" : " or ") + x;
        }
        v = "  " + sel + " " + v;
        v += std::string(v.size() < 24 ? 24 - v.size() : 1, ' ');
        std::fprintf(to, "%s%d\n", v.c_str(), id);
    }
    std::fprintf(to, "With an identifier as NAME (aprotocol build %d ...) %s may be left out; one that builds\n"
                "another identifier is an error.\n",
                found.rbegin()->first, sel.c_str());
}

void PrintHelp(const OutboundEntry &e, std::FILE *to) {
    std::string usage = std::string("Usage: aprotocol build ") + e.builder;
    for (const ArgInfo &a : e.args) usage += a.nullable ? " [" + Upper(a.name) + "]" : " " + Upper(a.name);
    std::fprintf(to, "%s\n\n", usage.c_str());
    bool any = false;
    for (const cat::Outbound &m : cat::kOutbound) {
        if (std::strcmp(m.builder, e.builder) != 0) continue;
        any = true;
        std::fprintf(to, "Builds message %d (%s)", m.id, FormWords(m).c_str());
        if (m.templ) {
            std::fprintf(to, ":\n  %s\n", m.templ);
            if (m.templ2) std::fprintf(to, "  or %s\n", m.templ2);
        } else {
            std::fprintf(to, ".\n");
        }
    }
    if (!any) std::fprintf(to, "Builds the bare query {\"Id\":%%d} of any identifier, in a 64-byte block.\n");
    if (HasSelector(e)) PrintSelectors(e, to);
    if (e.args.empty()) {
        std::fprintf(to, "\nNo arguments.\n");
        return;
    }
    std::fprintf(to, "\nArguments, in the builder's order:\n");
    for (const ArgInfo &a : e.args) {
        std::string line = "  " + Upper(a.name);
        line += std::string(line.size() < 24 ? 24 - line.size() : 1, ' ');
        line += a.type;
        if (a.nullable) line += "; leave it out for NULL";
        std::fprintf(to, "%s\n", line.c_str());
        if (!a.detail.empty())
            std::fprintf(to, "    fields (missing ones keep these defaults; null passes NULL):\n%s", a.detail.c_str());
    }
}

}  // namespace

char *BuildFromArgs(const std::string &name, const std::vector<std::string> &rest, std::FILE *help) {
    const std::string builder = ResolveBuilder(name);
    const OutboundEntry *e = Find(builder);
    if (e == nullptr)
        throw ToolError(kInput, builder + " is in the catalogue, but this build of the tool cannot call it yet");
    std::vector<std::string> values;
    bool afterDashes = false;
    for (const std::string &r : rest) {
        if (!afterDashes && (r == "--help" || r == "-h")) {
            PrintHelp(*e, help);
            return nullptr;
        }
        if (!afterDashes && r == "--") {
            afterDashes = true;
            continue;
        }
        values.push_back(r);
    }
    const int wanted = IdentifierIn(name);
    char *text = wanted && HasSelector(*e) ? BuildSelected(*e, values, wanted) : e->call(values);
    if (text == nullptr) throw ToolError(kInput, builder + " returned NULL: the library refused these values");
    return text;
}

}  // namespace aptool
