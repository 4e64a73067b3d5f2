/*
 * Parses text with json-c and sorts the outcome into faults, compares two trees recursively, and
 * reads the Id member of an object. ParseWhole puts ParseWholeText's fault into words, and
 * IntegerId narrows ReadId to JSON integers. The parsers hand ownership to the caller; the other
 * functions only borrow their trees, so the member pointer in a TextId is good only while the root
 * keeps that member.
 */
#include "text/Json.h"


#include <cctype>
#include <cmath>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace aptool {

Whole ParseWholeText(std::string_view text) {
    Whole w;
    // json-c takes the length as an int, so longer texts are turned away before the cast below.
    if (text.size() >= static_cast<std::size_t>(INT_MAX)) {
        w.fault = Whole::Fault::NotJson;
        w.jsonWhy = "longer than json-c reads";
        return w;
    }
    json_tokener *tok = json_tokener_new();
    if (tok == nullptr) throw std::bad_alloc();
    w.value.reset(json_tokener_parse_ex(tok, text.data(), static_cast<int>(text.size())));
    json_tokener_error err = json_tokener_get_error(tok);
    std::size_t used = json_tokener_get_parse_end(tok);
    bool cut = false;
    if (err == json_tokener_continue) {
        // The whole text went in and json-c waits for more: its end is
        // the NUL that completes a number, or the value is cut short.
        w.value.reset(json_tokener_parse_ex(tok, "", 1));
        err = json_tokener_get_error(tok);
        // The added NUL is not part of the text and must not count as used. For "5" it completes
        // the number; for "[1," it brings an error, which makes the fault CutShort.
        used = text.size();
        cut = err != json_tokener_success;
    }
    json_tokener_free(tok);
    while (used < text.size() && std::isspace(static_cast<unsigned char>(text[used]))) ++used;
    if (err != json_tokener_success) {
        w.fault = cut ? Whole::Fault::CutShort : Whole::Fault::NotJson;
        // The description is json-c's constant text for the code, so the pointer stays good after
        // the tokener is freed.
        w.jsonWhy = json_tokener_error_desc(err);
    } else if (used != text.size()) {
        w.fault = Whole::Fault::TextAfter;
    }
    // With "1 2" the 1 was parsed before the fault was found; dropping it keeps a fault from
    // carrying a value.
    if (!w.Ok()) w.value.reset();
    return w;
}

// JSON null also returns a null pointer, so success shows in an empty `why`, not in the result.
JsonPtr ParseWhole(std::string_view text, std::string &why) {
    Whole w = ParseWholeText(text);
    why = w.fault == Whole::Fault::TextAfter ? "text after the JSON value" : w.NotJsonWhy();
    return std::move(w.value);
}

bool JsonEqual(json_object *a, json_object *b) {
    const json_type ta = json_object_get_type(a), tb = json_object_get_type(b);
    const bool na = ta == json_type_int || ta == json_type_double, nb = tb == json_type_int || tb == json_type_double;
    if (na && nb) {
        // integers by their digits, which keeps 64-bit values exact
        if (ta == json_type_int && tb == json_type_int) return JsonText(a) == JsonText(b);
        // Reached when at least one side is a double: 1 equals 1.0, and NaN equals nothing, itself
        // included.
        return json_object_get_double(a) == json_object_get_double(b);
    }
    if (ta != tb) return false;
    switch (ta) {
        case json_type_null: return true;
        case json_type_boolean: return json_object_get_boolean(a) == json_object_get_boolean(b);
        case json_type_string:
            // Lengths come first because a string may hold NUL bytes, and memcmp needs both sides
            // to be that long.
            return json_object_get_string_len(a) == json_object_get_string_len(b) &&
                   std::memcmp(json_object_get_string(a), json_object_get_string(b),
                               static_cast<std::size_t>(json_object_get_string_len(a))) == 0;
        case json_type_array: {
            const std::size_t n = json_object_array_length(a);
            if (n != json_object_array_length(b)) return false;
            for (std::size_t i = 0; i < n; ++i)
                if (!JsonEqual(json_object_array_get_idx(a, i), json_object_array_get_idx(b, i))) return false;
            return true;
        }
        case json_type_object: {
            // Names are unique within an object, so equal counts and every member of `a` found in
            // `b` mean the same set of names.
            if (json_object_object_length(a) != json_object_object_length(b)) return false;
            json_object_object_foreach(a, key, val) {
                json_object *other = nullptr;
                // The lookup's result tells an absent member from one that is JSON null, as both
                // leave `other` null.
                if (!json_object_object_get_ex(b, key, &other) || !JsonEqual(val, other)) return false;
            }
            return true;
        }
        default: return false;
    }
}

TextId ReadId(json_object *root) {
    TextId t;
    if (!json_object_is_type(root, json_type_object)) return t;
    json_object *v = nullptr;
    if (!json_object_object_get_ex(root, "Id", &v)) {
        t.is = TextId::Is::Missing;
    } else if (v == nullptr) {
        t.is = TextId::Is::Null;
    } else {
        t.is = json_object_is_type(v, json_type_int) ? TextId::Is::Integer : TextId::Is::Other;
        t.member = v;
        // NaN is settled here and never reaches json-c's int conversion. A value of 7.9 goes
        // through it and gives 7, marked Other.
        const bool nan = json_object_is_type(v, json_type_double) && std::isnan(json_object_get_double(v));
        t.id = nan ? 0 : json_object_get_int(v);
    }
    return t;
}

// Goes by the JSON type, not the value: 7.0 is a double and is refused.
bool IntegerId(json_object *root, int *id) {
    const TextId t = ReadId(root);
    if (t.is != TextId::Is::Integer) return false;
    *id = t.id;
    return true;
}

// The text json-c returns belongs to `v`; the std::string copy outlives it.
std::string JsonText(json_object *v) {
    return json_object_to_json_string_ext(v, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}

}  // namespace aptool
