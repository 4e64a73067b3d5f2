#include "bind/Builders.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "bind/Bindings.h"
#include "bind/Catalogue.h"
#include "bind/Index.h"
#include "text/IdList.h"
#include "text/Suggest.h"

namespace aptool {

namespace {

// The identifier NAME gives as digits; 0 when it is a name.
int IdentifierIn(const std::string &name) {
    int id = 0;
    return DecimalId(name, &id) ? id : 0;
}

// The builder NAME stands for (see ResolveBuilder).
const OutboundEntry &Resolve(const std::string &name) {
    if (const int id = IdentifierIn(name)) {
        if (const index::Out *m = index::OutboundById(id)) return *m->binding;
        throw ToolError(kUsage, "no outbound message has the identifier " + name + " (aprotocol list)");
    }
    if (const OutboundEntry *e = index::BuilderByName(name)) return *e;
    std::string hint;
    if (const OutboundEntry *e = index::BuilderIgnoringCase(name)) {
        hint = std::string(" (did you mean ") + e->builder + "?)";
    } else {
        // the nearest names, without the prefix, as a person types them
        std::vector<std::string> bare;
        for (const char *b : index::BuilderNames()) bare.emplace_back(Bare(b));
        hint = DidYouMean(Bare(name), bare);
    }
    throw ToolError(kUsage, "no builder is called \"" + name + "\"" + hint + "; aprotocol list shows them all");
}

}  // namespace

std::string ResolveBuilder(const std::string &name) { return Resolve(name).builder; }

namespace {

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
// argument, the selector, by the catalogue's rule (e.picks). The help shows
// what these values pick, and an identifier as NAME with the selector left
// out builds with the first of them that picks it.
constexpr int kSelectorProbes[] = {0, 1, -1};

bool HasSelector(const OutboundEntry &e) { return e.picks != nullptr; }

// The selector as the builder took it (it converted the same text alike).
int SelectorIn(const OutboundEntry &e, const std::string &given) {
    return static_cast<int>(ParseInteger(given, e.args.back().name, INT_MIN, INT_MAX));
}

// Which selectors pick which identifier.
std::map<int, std::vector<std::string>> SelectorMap(const OutboundEntry &e) {
    std::map<int, std::vector<std::string>> found;
    for (int p : kSelectorProbes) found[e.picks(p)].push_back(std::to_string(p));
    return found;
}

// The message built for an identifier given as NAME: the selector it needs
// when the selector is left out, an error when the one given picks another.
char *BuildSelected(const OutboundEntry &e, std::vector<std::string> values, int wanted) {
    const std::size_t k = e.args.size() - 1;
    const std::string sel = Upper(e.args[k].name);
    const std::string help = " (aprotocol build " + std::string(e.builder) + " --help)";
    if (values.size() == k + 1) {
        char *text = e.call(values);
        const int id = text ? e.picks(SelectorIn(e, values.back())) : 0;
        if (text && id != wanted) {
            std::free(text);
            throw ToolError(kInput, sel + " " + values.back() + " builds " + std::to_string(id) + ", not " +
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
    for (int p : kSelectorProbes) {
        if (e.picks(p) != wanted) continue;
        values.push_back(std::to_string(p));
        if (char *text = e.call(values)) return text;
        values.pop_back();
    }
    throw ToolError(kInput, "no " + sel + " tried builds " + std::to_string(wanted) + help);
}

// The identifier of what `e` built from `values` when NAME named the builder.
int BuiltId(const OutboundEntry &e, const std::vector<std::string> &values) {
    if (HasSelector(e)) return e.picks(SelectorIn(e, values.back()));
    const std::vector<const index::Out *> &rows = index::OutboundByBuilder(e.builder);
    if (!rows.empty()) return rows.front()->row->id;
    // the bare query of any identifier, the one builder of no row: its argument
    return static_cast<int>(ParseInteger(values.at(0), e.args.at(0).name, INT_MIN, INT_MAX));
}

void PrintSelectors(const OutboundEntry &e, std::FILE *to) {
    const std::map<int, std::vector<std::string>> found = SelectorMap(e);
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
    const std::vector<const index::Out *> &rows = index::OutboundByBuilder(e.builder);
    for (const index::Out *o : rows) {
        const cat::Outbound &m = *o->row;
        std::fprintf(to, "Builds message %d (%s)", m.id, FormWords(m).c_str());
        if (m.templ) {
            std::fprintf(to, ":\n  %s\n", m.templ);
            if (m.templ2) std::fprintf(to, "  or %s\n", m.templ2);
        } else {
            std::fprintf(to, ".\n");
        }
    }
    if (rows.empty()) std::fprintf(to, "Builds the bare query {\"Id\":%%d} of any identifier, in a 64-byte block.\n");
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

Built BuildFromArgs(const std::string &name, const std::vector<std::string> &rest, std::FILE *help) {
    const OutboundEntry &e = Resolve(name);
    std::vector<std::string> values;
    bool afterDashes = false;
    for (const std::string &r : rest) {
        if (!afterDashes && (r == "--help" || r == "-h")) {
            PrintHelp(e, help);
            return Built{};
        }
        if (!afterDashes && r == "--") {
            afterDashes = true;
            continue;
        }
        values.push_back(r);
    }
    const int wanted = IdentifierIn(name);
    char *text = wanted && HasSelector(e) ? BuildSelected(e, values, wanted) : e.call(values);
    if (text == nullptr) throw ToolError(kInput, std::string(e.builder) + " returned NULL: the library refused these values");
    // an identifier as NAME is its row's, the only one or the one the selector picked
    return Built{text, wanted ? wanted : BuiltId(e, values)};
}

}  // namespace aptool
