// What the tool knows about each message: its catalogue row. For an inbound
// row the tool installs a callback of its own through the row's registration
// function and names the values as the row does; for an outbound row it calls
// the row's builder with the command line's values, converted to the types
// the function itself takes and named as the row names them. Nothing here
// lists messages: a new row is bound as soon as it is in the catalogue.
#ifndef APROTOCOL_TOOL_TABLES_H
#define APROTOCOL_TOOL_TABLES_H

#include <json-c/json.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "bind/Catalogue.h"
#include "bind/Values.h"

namespace aptool {

// ---- inbound --------------------------------------------------------------

// What the tool's callbacks hand their values to.
class Receiver {
public:
    virtual ~Receiver() = default;
    // Where the callbacks put the values of the text being decoded.
    virtual ValueTree &Tree() = 0;
    // One callback call of the binding at `binding` in InboundTable(): its
    // values are the object at place `values` of Tree().
    virtual void Received(std::size_t binding, std::size_t values) = 0;
    // The dispatcher showed the text to its debug hook: the text was an
    // object with an "Id", whether or not a handler took it.
    virtual void Routed() = 0;
};

// Registers every callback and the debug hook, and makes `r` the receiver
// of what they get for as long as it lives; one at a time.
class Receiving {
public:
    explicit Receiving(Receiver &r);
    ~Receiving();
    Receiving(const Receiving &) = delete;
    Receiving &operator=(const Receiving &) = delete;

private:
    template <auto>
    friend struct Tap;
    static void Hook(const char *);
    static inline Receiver *receiver_ = nullptr;
};

struct InboundEntry {
    const char *registration;
    void (*install)();
    std::vector<const char *> names;  // of the values the callback receives
    std::vector<std::string> types;   // and their types, as the help names them
    const char *needs = nullptr;      // member without which no callback is called
    std::vector<std::string> paths;   // of the values and of what is inside them (AddValuePaths)
};

template <auto Reg>
struct Tap;

// The tool's callback for the registration function Reg: puts every value
// it receives into the receiver's tree, tells it which binding was called,
// and returns 0 where the callback type returns a result.
template <class RegResult, class CbResult, class... A, RegResult (*Reg)(CbResult (*)(A...))>
struct Tap<Reg> {
    static inline std::size_t binding = 0;  // its place in InboundTable()
    static inline std::vector<std::string> names;

    static CbResult Callback(A... a) {
        if (Receiver *r = Receiving::receiver_) {
            ValueTree &t = r->Tree();
            const std::size_t at = t.Size();
            t.BeginObject();
            std::size_t i = 0;
            ((t.Key(names[i++]), Put(t, a)), ...);
            (void)i;
            t.EndObject();
            r->Received(binding, at);
        }
        if constexpr (!std::is_void_v<CbResult>) return CbResult{};
    }

    static void Install() { (void)Reg(&Callback); }
    static std::vector<std::string> Types() { return {TypeName<A>()...}; }
    static std::vector<std::string> Paths() {
        std::vector<std::string> out;
        std::size_t i = 0;
        (AddValuePaths<A>(names[i++], out), ...);
        (void)i;
        return out;
    }
};

// The blank-separated names of a catalogue row's callback values.
std::vector<std::string> SplitNames(const char *names);

// The entry of catalogue row I, at place `binding` in InboundTable(): its
// registration function, the names of its callback's values and its
// required member, all from the row (the catalogue checks that the names
// match the callback's values in number).
template <std::size_t I>
InboundEntry FromRow(std::size_t binding) {
    constexpr const auto &row = aprot::catalogue::kRow<I>;
    using T = Tap<row.reg>;
    T::binding = binding;
    T::names = SplitNames(row.values);
    std::vector<const char *> names;
    for (const std::string &n : T::names) names.push_back(n.c_str());
    return InboundEntry{row.registration, &T::Install, names, T::Types(), row.required, T::Paths()};
}

// ---- outbound -------------------------------------------------------------

struct ArgInfo {
    std::string name;
    std::string type;   // as the help shows it
    bool nullable;      // may be left out, which passes NULL
    std::string detail; // a record's fields and defaults, for the help
    // The argument at its defaults (0, an empty text, a record of defaults)
    // and with every part set (1, "x", each field so): building with both
    // shows every member a builder writes (Outbound.h).
    std::string zero;
    std::string filled;
};

struct OutboundEntry {
    const char *builder;
    std::vector<ArgInfo> args;
    // Converts the command-line values and calls the builder; throws
    // ToolError for values it cannot take.
    char *(*call)(const std::vector<std::string> &values);
    // For a builder of several rows, the identifier its last argument picks
    // (the catalogue's rule, which the builder follows); NULL for the others.
    int (*picks)(int selector);
};

// An argument name ending in '?' marks a text or record pointer that may be
// left out at the end of the command line, which passes NULL.
inline std::pair<std::string, bool> SplitNullable(std::string name) {
    const bool nullable = !name.empty() && name.back() == '?';
    if (nullable) name.pop_back();
    return {std::move(name), nullable};
}

// The prefix of every function's name; the tool takes names with or without it.
inline constexpr std::string_view kPrefix = "AProtocol";
// NAME without the prefix.
std::string_view Bare(std::string_view name);

long long ParseInteger(const std::string &text, const std::string &name, long long lo, unsigned long long hi);
double ParseReal(const std::string &text, const std::string &name, bool isFloat);
// Parses `text` as one JSON object for the record argument `name`.
json_object *ParseRecordObject(const std::string &text, const std::string &name);
// "an array", "a number", "null", ...: what a JSON value is, for messages.
const char *JsonTypeWords(json_type t);

// Fills a record from a JSON object: fields named in it are set, the rest
// keep the record's defaults; unknown names are an error that lists them.
struct SetVisitor {
    json_object *obj;
    TextArena &arena;
    std::string record;
    std::vector<std::string> known;
    template <class F>
    void operator()(const char *name, F &field) {
        known.emplace_back(name);
        json_object *v = nullptr;
        if (json_object_object_get_ex(obj, name, &v)) Assign(field, v, record + "." + name, arena);
    }
    template <class P, class N>
    void Bytes(const char *pname, P &, const char *nname, N &) {
        known.emplace_back(pname);
        known.emplace_back(nname);
        if (json_object_object_get_ex(obj, pname, nullptr) || json_object_object_get_ex(obj, nname, nullptr))
            throw ToolError(kInput, "field " + record + "." + pname + ": cannot be set from the command line");
    }
};
void CheckUnknownFields(json_object *obj, const std::vector<std::string> &known, const std::string &record);

// Holds one converted argument of type P for the call; the specialisations
// below are the types the command line can give.
template <class P, class = void>
struct Arg {
    static_assert(kAlwaysFalse<P>,
                  "a builder's argument of a type the command line cannot give: a pointer to a record needs the "
                  "record's field list (APTOOL_RECORD, and APTOOL_ALL_RECORDS) in tool/bind/Records.h; any other "
                  "type an Arg here in tool/bind/Bindings.h; see docs/adding-a-message.md");
};

template <class P>
struct Arg<P, std::enable_if_t<std::is_integral_v<P> || std::is_enum_v<P>>> {
    P value{};
    Arg(const std::string *text, const std::string &name) {
        if (text == nullptr) throw ToolError(kUsage, name + ": a value is needed");
        using I = std::conditional_t<std::is_enum_v<P>, std::underlying_type<P>, std::common_type<P>>;
        using U = typename I::type;
        if constexpr (std::is_same_v<U, bool>) {
            if (*text == "true" || *text == "1")
                value = true;
            else if (*text == "false" || *text == "0")
                value = false;
            else
                throw ToolError(kInput, name + ": takes true, false, 0 or 1, not \"" + *text + "\"");
        } else {
            value = static_cast<P>(ParseInteger(*text, name, static_cast<long long>(std::numeric_limits<U>::min()),
                                                static_cast<unsigned long long>(std::numeric_limits<U>::max())));
        }
    }
    P get() const { return value; }
    static std::string Type() { return TypeName<P>(); }
    static std::string Detail() { return {}; }
};

template <class P>
struct Arg<P, std::enable_if_t<std::is_floating_point_v<P>>> {
    P value{};
    Arg(const std::string *text, const std::string &name)
        : value(static_cast<P>(ParseReal(*text, name, std::is_same_v<P, float>))) {}
    P get() const { return value; }
    static std::string Type() { return TypeName<P>(); }
    static std::string Detail() { return {}; }
};

template <>
struct Arg<const char *> {
    std::optional<std::string> value;
    Arg(const std::string *text, const std::string &) {
        if (text) value = *text;
    }
    const char *get() const { return value ? value->c_str() : nullptr; }
    static std::string Type() { return "text"; }
    static std::string Detail() { return {}; }
};

template <>
struct Arg<const std::string &> {
    std::string value;
    Arg(const std::string *text, const std::string &) : value(*text) {}
    const std::string &get() const { return value; }
    static std::string Type() { return "text"; }
    static std::string Detail() { return {}; }
};

template <class R>
std::string RecordHelp();

// A pointer to an input record: one JSON object of its fields, or null.
template <class R>
struct Arg<const R *, std::enable_if_t<IsRecord<R>::value>> {
    std::unique_ptr<R> value;
    TextArena arena;
    static_assert(kListedRecord<R>, "add the record to APTOOL_ALL_RECORDS in tool/bind/Records.h; "
                                    "see docs/adding-a-message.md");
    Arg(const std::string *text, const std::string &name) {
        if (text == nullptr || *text == "null") return;
        json_object *obj = ParseRecordObject(*text, name);
        value = std::make_unique<R>();
        SetVisitor sv{obj, arena, RecordName(static_cast<const R *>(nullptr)), {}};
        try {
            VisitFields(*value, sv);
            CheckUnknownFields(obj, sv.known, RecordName(static_cast<const R *>(nullptr)));
        } catch (...) {
            json_object_put(obj);
            throw;
        }
        json_object_put(obj);
    }
    const R *get() const { return value.get(); }
    static std::string Type() { return std::string("JSON object: ") + RecordName(static_cast<const R *>(nullptr)); }
    static std::string Detail() { return RecordHelp<R>(); }
};

// The record's fields with their types and defaults, one per line.
struct HelpVisitor {
    std::string s;
    template <class F>
    void operator()(const char *name, const F &f) {
        Out o(Out::Form::Json);
        Emit(o, f);
        std::string line = std::string("      ") + name;
        line.resize(std::max<std::size_t>(line.size() + 1, 30), ' ');
        s += line + TypeName<F>() + ", default " + o.str() + "\n";
    }
    template <class P, class N>
    void Bytes(const char *, const P &, const char *, const N &) {}
};

template <class R>
std::string RecordHelp() {
    R r{};
    HelpVisitor hv;
    VisitFields(r, hv);
    return hv.s;
}

void CheckArgumentCount(const char *builder, std::size_t given, std::size_t required, std::size_t max);

template <auto Fn>
struct Builder;

template <class... P, char *(*Fn)(P...)>
struct Builder<Fn> {
    static constexpr std::size_t kArity = sizeof...(P);
    static inline const char *name = nullptr;
    static inline std::vector<std::pair<std::string, bool>> specs;

    static char *Call(const std::vector<std::string> &values) {
        std::size_t required = 0;
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (!specs[i].second) required = i + 1;
        CheckArgumentCount(name, values.size(), required, kArity);
        return CallWith(values, std::index_sequence_for<P...>{});
    }

    template <std::size_t... I>
    static char *CallWith(const std::vector<std::string> &values, std::index_sequence<I...>) {
        // Braced initialisation converts the arguments in order, so the
        // first bad one is the one reported.
        std::tuple<Arg<P>...> args{Arg<P>(I < values.size() ? &values[I] : nullptr, specs[I].first)...};
        return Fn(std::get<I>(args).get()...);
    }
};

// A record's fields all set, as a JSON object for its Arg: numbers 1, texts
// "x"; fields the command line cannot set are left out.
struct FillVisitor {
    std::string s = "{";
    template <class F>
    void operator()(const char *name, const F &) {
        std::string v = Sample<F>(true);
        if (v.empty()) return;
        if (s.size() > 1) s += ",";
        s += std::string("\"") + name + "\":" + v;
    }
    template <class P, class N>
    void Bytes(const char *, const P &, const char *, const N &) {}

    // A value of T as the command line or a record's JSON takes it: its
    // default, or set; empty for a type neither can set.
    template <class T>
    static std::string Sample(bool set) {
        using U = std::remove_cv_t<std::remove_reference_t<T>>;
        if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
            return set ? "1" : "0";
        } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char *> ||
                             (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>)) {
            return set ? "\"x\"" : "\"\"";
        } else {
            return {};
        }
    }
};

template <class P>
std::pair<std::string, std::string> ArgSamples() {
    using U = std::remove_cv_t<std::remove_reference_t<P>>;
    if constexpr (std::is_pointer_v<U> && IsRecord<std::remove_cv_t<std::remove_pointer_t<U>>>::value) {
        std::remove_cv_t<std::remove_pointer_t<U>> r{};
        FillVisitor fv;
        VisitFields(r, fv);
        return {"{}", fv.s + "}"};
    } else if constexpr (std::is_same_v<U, const char *> || std::is_same_v<U, std::string>) {
        return {"", "x"};  // the command line's texts are bare
    } else {
        return {FillVisitor::Sample<U>(false), FillVisitor::Sample<U>(true)};
    }
}

template <class... P>
std::vector<ArgInfo> ArgInfos(char *(*)(P...), const std::vector<std::pair<std::string, bool>> &specs) {
    std::vector<ArgInfo> v;
    std::size_t i = 0;
    ((v.push_back(ArgInfo{specs[i].first, Arg<P>::Type(), specs[i].second, Arg<P>::Detail(), ArgSamples<P>().first,
                          ArgSamples<P>().second}),
      ++i),
     ...);
    (void)i;
    return v;
}

// The binding of an outbound row's builder Fn (row.build, passed again as a
// constant): its name, the names of its arguments and its selector's rule
// from the row, which the catalogue checks against the function; the types
// from Fn itself.
template <auto Fn, class Row>
OutboundEntry OutEntry(const Row &row) {
    using B = Builder<Fn>;
    static_assert(std::is_same_v<decltype(Fn), decltype(row.build)>, "Fn is the row's builder");
    B::name = row.builder;
    B::specs.clear();
    for (std::string &n : SplitNames(row.args)) B::specs.push_back(SplitNullable(std::move(n)));
    return OutboundEntry{row.builder, ArgInfos(Fn, B::specs), &B::Call, row.picks};
}

// ---- the tables (Messages.cpp), made from the catalogue's rows -----------

// One entry per registration function, in catalogue order (30500 and 30501
// share theirs).
const std::vector<InboundEntry> &InboundTable();
// One entry per builder: the bare query of any identifier (cat::kAnyQuery),
// then the rows' builders in catalogue order (40408 and 40412 share theirs).
const std::vector<OutboundEntry> &OutboundTable();

}  // namespace aptool

#endif
