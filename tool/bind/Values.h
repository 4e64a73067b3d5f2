// Values of any type the library hands over or takes: putting them into a
// value tree (Put) or printing one alone (Emit), naming their type
// (TypeName) and setting a record field from a JSON value (Assign). Records
// are known through their field lists in Records.h.
#ifndef APROTOCOL_TOOL_VALUES_H
#define APROTOCOL_TOOL_VALUES_H

#include <json-c/json.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "bind/Records.h"
#include "text/Error.h"
#include "text/OutputLine.h"
#include "text/ValueTree.h"

namespace aptool {

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

// A visitor that does nothing: only used to ask whether a type has a field list.
struct NoVisit {
    template <class F>
    void operator()(const char *, F &) {}
    template <class P, class N>
    void Bytes(const char *, P &, const char *, N &) {}
};

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(VisitFields(std::declval<T &>(), std::declval<NoVisit &>()))>>
    : std::true_type {};

// `mark`: a record's fields are compared with its default's (false only
// while that default itself is put).
template <class T>
void Put(ValueTree &t, const T &v, bool mark = true);

// What a value-initialised T holds, put into a tree once: the default that
// the text form leaves out of a record, and cuts from a fixed array's end.
template <class T>
Value DefaultOf() {
    static const ValueTree tree = [] {
        ValueTree d;
        d.SetMarking(true);
        Put(d, T{}, false);
        return d;
    }();
    return tree.At(0);
}

// Puts a record as an object of its fields, named as the header names them,
// marking each field that prints as the record's default does (the text
// form leaves those out, to stay short).
struct PutVisitor {
    ValueTree &t;
    Value defaults;  // the default record's fields, in step with the fields put; none: no marks
    template <class F>
    void operator()(const char *name, const F &f) {
        t.Key(name);
        const std::size_t at = t.Size();
        Put(t, f);
        if (defaults) {
            if (t.PrintsAs(at, defaults)) t.MarkDefault(at);
            defaults = defaults.Next();
        }
    }
    // A buffer and its size in the same record (the account image): always shown.
    template <class P, class N>
    void Bytes(const char *pname, const P &p, const char *nname, const N &n) {
        t.Key(pname);
        if (p == nullptr)
            t.Null();
        else
            t.Bytes(p, n);
        t.Key(nname);
        t.UInt(n);
        if (defaults) defaults = defaults.Next().Next();
    }
};

// Puts `v` into the tree.
template <class T>
void Put(ValueTree &t, const T &v, bool mark) {
    if constexpr (std::is_same_v<T, bool>) {
        t.Bool(v);
    } else if constexpr (std::is_enum_v<T>) {
        t.Int(static_cast<long long>(v));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>)
            t.Int(v);
        else
            t.UInt(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        t.Real(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.Text(v.data(), v.size());
    } else if constexpr (std::is_array_v<T>) {
        using E = std::remove_cv_t<std::remove_extent_t<T>>;
        constexpr std::size_t n = std::extent_v<T>;
        if constexpr (std::is_same_v<E, char>) {
            t.Text(v, strnlen(v, n));
        } else {
            // the text form cuts a tail of default entries short
            const Value def = t.Marking() ? DefaultOf<E>() : Value();
            t.BeginArray();
            std::size_t kept = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = t.Size();
                Put(t, v[i]);
                if (!def || !t.PrintsAs(at, def)) kept = i + 1;
            }
            t.EndArray(kept);
        }
    } else if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (v == nullptr) {
            t.Null();
        } else if constexpr (std::is_same_v<P, char>) {
            t.Text(v, std::strlen(v));
        } else if constexpr (IsRecord<P>::value) {
            Put(t, *v);
        } else {
            static_assert(kAlwaysFalse<T>,
                          "a pointer to a type the tool cannot print: for a record, add its field list "
                          "(APTOOL_RECORD) and its name in APTOOL_ALL_RECORDS to tool/bind/Records.h; "
                          "see docs/adding-a-message.md");
        }
    } else if constexpr (IsVector<T>::value) {
        t.BeginArray();
        for (const auto &e : v) Put(t, e);
        t.EndArray();
    } else if constexpr (IsRecord<T>::value) {
        static_assert(kListedRecord<T>, "add the record to APTOOL_ALL_RECORDS in tool/bind/Records.h; "
                                        "see docs/adding-a-message.md");
        static_assert(std::is_default_constructible_v<T>, "a record's defaults are those of a value-initialised one");
        t.BeginObject();
        PutVisitor pv{t, mark && t.Marking() ? DefaultOf<T>().First() : Value()};
        VisitFields(const_cast<T &>(v), pv);  // the visitor only reads
        t.EndObject();
    } else {
        static_assert(kAlwaysFalse<T>,
                      "a value of a type the tool cannot print: for a record, add its field list (APTOOL_RECORD) "
                      "and its name in APTOOL_ALL_RECORDS to tool/bind/Records.h; see docs/adding-a-message.md");
    }
}

// Prints `v` alone in o's form.
template <class T>
void Emit(Out &o, const T &v) {
    ValueTree t;
    t.SetMarking(o.form() == Out::Form::Text);
    Put(t, v);
    t.At(0).Write(o);
}

// A short name of a value's type, as the tool's help shows it.
template <class T>
std::string TypeName() {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<U, bool>) {
        return "bool";
    } else if constexpr (std::is_enum_v<U>) {
        return "int (enumeration)";
    } else if constexpr (std::is_integral_v<U>) {
        return std::string(std::is_signed_v<U> ? "int" : "uint") + std::to_string(sizeof(U) * 8);
    } else if constexpr (std::is_same_v<U, float>) {
        return "float";
    } else if constexpr (std::is_same_v<U, double>) {
        return "double";
    } else if constexpr (std::is_same_v<U, std::string>) {
        return "text";
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
        return "text of at most " + std::to_string(std::extent_v<U> - 1) + " bytes";
    } else if constexpr (std::is_pointer_v<U> &&
                         std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, char>) {
        return "text";
    } else if constexpr (std::is_pointer_v<U> && IsRecord<std::remove_cv_t<std::remove_pointer_t<U>>>::value) {
        return RecordName(static_cast<const std::remove_cv_t<std::remove_pointer_t<U>> *>(nullptr));
    } else if constexpr (IsRecord<U>::value) {
        return RecordName(static_cast<const U *>(nullptr));
    } else if constexpr (IsVector<U>::value) {
        return "list of " + TypeName<typename U::value_type>();
    } else if constexpr (std::is_array_v<U>) {
        return std::to_string(std::extent_v<U>) + " " + TypeName<std::remove_extent_t<U>>();
    } else {
        static_assert(kAlwaysFalse<T>,
                      "a value of a type the tool cannot name: for a record, add its field list (APTOOL_RECORD) "
                      "and its name in APTOOL_ALL_RECORDS to tool/bind/Records.h; see docs/adding-a-message.md");
    }
}

// The dotted paths of the values inside a value of type T named `path`,
// as decode names them and the host's expect takes them: a record's fields
// ("version.szSoftVer") and a list's entries ("list.#.szName", "#" for an
// entry's number), each path once, the value's own first.
template <class T>
void AddValuePaths(const std::string &path, std::vector<std::string> &out);

struct PathVisitor {
    std::string prefix;
    std::vector<std::string> &out;
    template <class F>
    void operator()(const char *name, const F &) {
        AddValuePaths<F>(prefix + name, out);
    }
    template <class P, class N>
    void Bytes(const char *pname, const P &, const char *nname, const N &) {
        out.push_back(prefix + pname);
        out.push_back(prefix + nname);
    }
};

template <class T>
void AddValuePaths(const std::string &path, std::vector<std::string> &out) {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_pointer_v<U> && IsRecord<std::remove_cv_t<std::remove_pointer_t<U>>>::value) {
        AddValuePaths<std::remove_cv_t<std::remove_pointer_t<U>>>(path, out);  // printed as the record
        return;
    }
    out.push_back(path);
    if constexpr (std::is_array_v<U>) {
        using E = std::remove_cv_t<std::remove_extent_t<U>>;
        if constexpr (!std::is_same_v<E, char>) AddValuePaths<E>(path + ".#", out);
    } else if constexpr (IsVector<U>::value) {
        AddValuePaths<typename U::value_type>(path + ".#", out);
    } else if constexpr (IsRecord<U>::value && std::is_default_constructible_v<U>) {
        U r{};
        PathVisitor v{path + ".", out};
        VisitFields(r, v);
    }
}

// Texts that const char * fields of an input record point to.
using TextArena = std::deque<std::string>;

// Sets `field` from the JSON value `v`, checking its type and its range for
// the field's width. `name` is the field's name, for the error message.
template <class T>
void Assign(T &field, json_object *v, const std::string &name, TextArena &arena) {
    const json_type t = json_object_get_type(v);
    auto fail = [&](const std::string &why) { throw ToolError(kInput, "field " + name + ": " + why); };
    if constexpr (std::is_same_v<T, bool>) {
        if (t == json_type_boolean) {
            field = json_object_get_boolean(v) != 0;
        } else if (t == json_type_int && (json_object_get_int64(v) == 0 || json_object_get_int64(v) == 1)) {
            field = json_object_get_int64(v) == 1;
        } else {
            fail("takes true, false, 0 or 1");
        }
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> u{};
        Assign(u, v, name, arena);
        field = static_cast<T>(u);
    } else if constexpr (std::is_integral_v<T>) {
        if (t != json_type_int) fail("takes an integer (" + TypeName<T>() + ")");
        static_assert(sizeof(T) < sizeof(int64_t), "wider fields need json-c's uint64 reading");
        using L = std::numeric_limits<T>;
        // numbers beyond int64 saturate, which is out of range for every field
        const int64_t x = json_object_get_int64(v);
        if (x < static_cast<int64_t>(L::min()) || x > static_cast<int64_t>(L::max()))
            fail(std::string(json_object_to_json_string(v)) + " is out of range for " + TypeName<T>() + " (" +
                 std::to_string(L::min()) + " to " + std::to_string(L::max()) + ")");
        field = static_cast<T>(x);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (t != json_type_int && t != json_type_double) fail("takes a number (" + TypeName<T>() + ")");
        const double d = json_object_get_double(v);
        if (std::is_same_v<T, float> && std::isfinite(d) && std::fabs(d) > FLT_MAX)
            fail(std::string(json_object_to_json_string(v)) + " is out of range for float");
        field = static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (t != json_type_string) fail("takes a text");
        field.assign(json_object_get_string(v), static_cast<std::size_t>(json_object_get_string_len(v)));
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) {
        if (t != json_type_string) fail("takes a text");
        const std::size_t len = static_cast<std::size_t>(json_object_get_string_len(v));
        const char *s = json_object_get_string(v);
        if (std::strlen(s) != len) fail("a text in this field cannot hold a NUL character");
        if (len >= std::extent_v<T>)
            fail("holds at most " + std::to_string(std::extent_v<T> - 1) + " bytes, the text has " +
                 std::to_string(len));
        std::memset(field, 0, sizeof field);
        std::memcpy(field, s, len);
    } else if constexpr (std::is_pointer_v<T> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>) {
        if (t != json_type_string) fail("takes a text");
        const char *s = json_object_get_string(v);
        if (std::strlen(s) != static_cast<std::size_t>(json_object_get_string_len(v)))
            fail("a text in this field cannot hold a NUL character");
        arena.emplace_back(s);
        field = arena.back().c_str();
    } else {
        (void)t;
        fail("cannot be set from the command line");
    }
}

}  // namespace aptool

#endif
