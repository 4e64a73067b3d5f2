// Reading the members of an inbound message.
//
// A message's keys are described once, in a constant table; Scan() walks the
// parsed object's members a single time and finds each one's place in the
// table through a small hash built at compile time, so a message costs one
// pass over its members instead of one hash look-up per key. A sender writes
// a message's members in one fixed order, which the tables follow, so each
// member is first tried against the key after the one matched before it: on
// the usual message that one comparison replaces the hash. The readers
// then apply json-c's own conversions, which the protocol relies on:
// json_object_get_int truncates doubles, scans numeric strings and gives 0
// for anything else; json_object_get_string gives a non-string's JSON text.
//
// A member that is absent or JSON null counts as absent: its reader returns
// the default, or leaves the field as it was.
#ifndef APROTOCOL_MEMBERS_H
#define APROTOCOL_MEMBERS_H

#include <json-c/json.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "AProtocol.h"
#include "AProtocolHostServices.h"
#include "common/Contract.h"

namespace aprot {

namespace detail {

constexpr unsigned KeyHash(const char *k, std::size_t len) {
    return static_cast<unsigned>(len * 31u + static_cast<unsigned char>(k[0]) * 7u +
                                 static_cast<unsigned char>(k[len / 2]) * 3u + static_cast<unsigned char>(k[len - 1]));
}

// GCC's bounds warning cannot see that the length guards the loads below
// when they are inlined where a key is a short literal.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
inline std::uint64_t Load8(const char *p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline std::uint32_t Load4(const char *p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether a[0..n) and b[0..n) hold the same bytes, for n > 0: whole words,
// the last one overlapping the one before, so every byte is read once or
// twice and none past either end. Keys are short; a call to memcmp would
// cost more than the comparison itself.
inline bool SameBytes(const char *a, const char *b, std::size_t n) {
    if (n >= 8) {
        // Most keys are 8 to 24 bytes: two or three words, no loop.
        std::uint64_t d = (Load8(a) ^ Load8(b)) | (Load8(a + n - 8) ^ Load8(b + n - 8));
        if (n > 16) d |= Load8(a + 8) ^ Load8(b + 8);
        for (std::size_t i = 16; d == 0 && i + 8 < n; i += 8) d = Load8(a + i) ^ Load8(b + i);
        return d == 0;
    }
    if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
    return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

constexpr std::size_t SlotsFor(std::size_t n) {
    std::size_t s = 8;
    while (s < n * 4) s *= 2;
    return s;
}

}  // namespace detail

// N keys, each found by Find() in a handful of instructions.
template <std::size_t N>
class Keys {
    static_assert(N < 256, "a slot holds a key's index plus one in a byte");

public:
    static constexpr std::size_t kSlots = detail::SlotsFor(N);

    template <class... S>
    constexpr explicit Keys(const S &...names) : key_{std::string_view(names)...}, slot_{} {
        static_assert(sizeof...(S) == N, "key count");
        for (std::size_t i = 0; i < N; ++i) {
            // A key twice would make the answer depend on the member order.
            for (std::size_t j = 0; j < i; ++j)
                if (key_[j] == key_[i]) throw "a key appears twice in the table";
            if (key_[i].empty()) throw "an empty key";
            std::size_t h = detail::KeyHash(key_[i].data(), key_[i].size()) & (kSlots - 1);
            while (slot_[h] != 0) h = (h + 1) & (kSlots - 1);
            slot_[h] = static_cast<unsigned char>(i + 1);
        }
    }

    // Index of `k` (of length `len`) in the table, or -1. The key at `hint`
    // is tried first (any hint is safe; one past the end tries nothing).
    int Find(const char *k, std::size_t len, std::size_t hint = N) const {
        if (len == 0) return -1;
        if (hint < N && key_[hint].size() == len && detail::SameBytes(key_[hint].data(), k, len))
            return static_cast<int>(hint);
        std::size_t h = detail::KeyHash(k, len) & (kSlots - 1);
        while (unsigned s = slot_[h]) {
            const std::string_view &c = key_[s - 1];
            if (c.size() == len && detail::SameBytes(c.data(), k, len)) return static_cast<int>(s - 1);
            h = (h + 1) & (kSlots - 1);
        }
        return -1;
    }

    constexpr std::string_view operator[](std::size_t i) const { return key_[i]; }
    static constexpr std::size_t size() { return N; }

private:
    std::string_view key_[N];
    unsigned char slot_[kSlots];
};

template <class... S>
Keys(const S &...) -> Keys<sizeof...(S)>;

namespace detail {
template <std::size_t N, std::size_t... I>
constexpr Keys<N> KeysOf(const std::array<contract::Member, N> &m, std::index_sequence<I...>) {
    return Keys<N>(m[I].key...);
}
}  // namespace detail

// The keys of a message's members, in the contract's order.
template <std::size_t N>
constexpr Keys<N> KeysOf(const std::array<contract::Member, N> &members) {
    return detail::KeysOf(members, std::make_index_sequence<N>{});
}

// Calls visit(index, value) for every member of `obj` whose key is in `keys`
// and whose value is not JSON null. Does nothing when `obj` is not an object.
template <std::size_t N, class Visit>
inline void ForEachMember(json_object *obj, const Keys<N> &keys, Visit &&visit) {
    if (!json_object_is_type(obj, json_type_object)) return;
    std::size_t next = 0;  // the key expected next, in table order
    for (lh_entry *e = lh_table_head(json_object_get_object(obj)); e; e = lh_entry_next(e)) {
        json_object *v = static_cast<json_object *>(lh_entry_v(e));
        if (v == nullptr) continue;
        const char *k = static_cast<const char *>(lh_entry_k(e));
        const int i = keys.Find(k, std::strlen(k), next);
        if (i >= 0) {
            next = static_cast<std::size_t>(i) + 1;
            visit(static_cast<std::size_t>(i), v);
        }
    }
}

// The values of `keys` in table order; NULL where a member is absent.
template <std::size_t N>
struct Members {
    json_object *v[N];
    json_object *operator[](std::size_t i) const { return v[i]; }
};

template <std::size_t N>
inline Members<N> Scan(json_object *obj, const Keys<N> &keys) {
    Members<N> m{};
    ForEachMember(obj, keys, [&m](std::size_t i, json_object *v) { m.v[i] = v; });
    return m;
}

// ---- readers with defaults -----------------------------------------------

// json_object_get_int, but NaN gives 0 on every target: json-c casts the
// double unchecked, which gives INT32_MIN on x86_64 and 0 on ARM. Every other
// value (saturation at INT32_MIN / INT32_MAX included) is json-c's.
inline int JsonInt(json_object *v) {
    if (json_object_is_type(v, json_type_double)) {
        const double d = json_object_get_double(v);
        if (std::isnan(d)) return 0;
    }
    return json_object_get_int(v);
}

inline int Int(json_object *v, int dflt) { return v ? JsonInt(v) : dflt; }
// A flag: 1 when the member's integer is non-zero.
inline int Flag(json_object *v, int dflt) { return v ? (JsonInt(v) != 0) : dflt; }
inline double Double(json_object *v, double dflt) { return v ? json_object_get_double(v) : dflt; }
inline float Float(json_object *v, float dflt) { return v ? static_cast<float>(json_object_get_double(v)) : dflt; }
// The member's text (a non-string's JSON text), or `dflt`.
inline const char *Text(json_object *v, const char *dflt) { return v ? json_object_get_string(v) : dflt; }

// ---- storing a member into a record field --------------------------------
// Each overload converts as the field's type says; an absent member never
// reaches them, so fields keep their defaults.

inline void Store(int32_t &f, json_object *v) { f = JsonInt(v); }
// Unsigned fields keep the int's 32-bit two's-complement pattern.
inline void Store(uint32_t &f, json_object *v) { f = static_cast<uint32_t>(JsonInt(v)); }
// Narrow fields keep the low 16 or 8 bits of the int.
inline void Store(int16_t &f, json_object *v) {
    f = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(JsonInt(v)) & 0xffffu));
}
inline void Store(uint8_t &f, json_object *v) { f = static_cast<uint8_t>(static_cast<uint32_t>(JsonInt(v)) & 0xffu); }
inline void Store(bool &f, json_object *v) { f = JsonInt(v) != 0; }
inline void Store(float &f, json_object *v) { f = static_cast<float>(json_object_get_double(v)); }
inline void Store(double &f, json_object *v) { f = json_object_get_double(v); }
// Fixed-capacity text: at most N-1 bytes and a NUL, cut on a byte.
template <std::size_t N>
inline void Store(char (&f)[N], json_object *v) {
    if (const char *s = json_object_get_string(v)) ZtStrlcpy(f, s, static_cast<unsigned int>(N));
}
inline void Store(std::string &f, json_object *v) {
    if (const char *s = json_object_get_string(v)) f.assign(s);
}

// ---- records described as tables -----------------------------------------
// A record's members: the contract's keys, in its order, and a setter per
// key, each made from the field it stores into:
//
//   static constexpr Fields<tagSTGuideInfo, 27> kTbt{
//       contract::kMembers<30409>, {Put<&tagSTGuideInfo::uType>, ...}};
//   Fill(root, rec, kTbt);
//
// A field of another kind than the contract says (or a char array of
// another size) does not compile.

template <class R>
using Setter = void (*)(R &, json_object *);

template <class>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};

// The setter of one field, made from its member pointer.
template <auto M>
void Field(typename MemberOf<decltype(M)>::Record &r, json_object *v) {
    Store(r.*M, v);
}

namespace detail {
// The contract's kind of a field's type.
template <class T>
struct KindOf;
template <>
struct KindOf<int32_t> : std::integral_constant<contract::Kind, contract::Kind::Int> {};
template <>
struct KindOf<uint32_t> : std::integral_constant<contract::Kind, contract::Kind::UInt> {};
template <>
struct KindOf<int16_t> : std::integral_constant<contract::Kind, contract::Kind::Int16> {};
template <>
struct KindOf<uint8_t> : std::integral_constant<contract::Kind, contract::Kind::UInt8> {};
template <>
struct KindOf<bool> : std::integral_constant<contract::Kind, contract::Kind::Flag> {};
template <>
struct KindOf<float> : std::integral_constant<contract::Kind, contract::Kind::Real32> {};
template <>
struct KindOf<double> : std::integral_constant<contract::Kind, contract::Kind::Real64> {};
template <>
struct KindOf<std::string> : std::integral_constant<contract::Kind, contract::Kind::Text> {};
template <std::size_t N>
struct KindOf<char[N]> : std::integral_constant<contract::Kind, contract::Kind::Chars> {};

template <class T>
constexpr unsigned BytesOf() {
    if constexpr (std::is_array_v<T>)
        return static_cast<unsigned>(sizeof(T));
    else
        return 0;
}
}  // namespace detail

// A setter with the kind of field it stores into.
template <class R>
struct Put {
    Setter<R> set;
    contract::Kind kind;
    unsigned bytes = 0;
};

// The setter of one field with the field's kind.
template <auto M>
inline constexpr Put<typename MemberOf<decltype(M)>::Record> PutField{
    Field<M>, detail::KindOf<typename MemberOf<decltype(M)>::Type>::value,
    detail::BytesOf<typename MemberOf<decltype(M)>::Type>()};

// Whether each field is of its member's kind (a char array of its size).
template <class R, std::size_t N>
constexpr bool SameKinds(const std::array<contract::Member, N> &members, const Put<R> (&puts)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (members[i].kind != puts[i].kind || members[i].bytes != puts[i].bytes) return false;
    return true;
}

template <class R, std::size_t N>
class Fields {
public:
    constexpr Fields(const std::array<contract::Member, N> &members, const Put<R> (&puts)[N])
        : Fields(members, puts, std::make_index_sequence<N>{}) {
        if (!SameKinds(members, puts)) throw "a field of another kind than its member";
    }

    void Fill(json_object *obj, R &rec) const {
        ForEachMember(obj, keys_, [&](std::size_t i, json_object *v) { set_[i](rec, v); });
    }

private:
    template <std::size_t... I>
    constexpr Fields(const std::array<contract::Member, N> &m, const Put<R> (&p)[N], std::index_sequence<I...>)
        : keys_(m[I].key...), set_{p[I].set...} {}

    Keys<N> keys_;
    Setter<R> set_[N];
};

// Stores every member of `obj` named in `fields` into `rec`.
template <class R, std::size_t N>
inline void Fill(json_object *obj, R &rec, const Fields<R, N> &fields) {
    fields.Fill(obj, rec);
}

}  // namespace aprot

#endif
