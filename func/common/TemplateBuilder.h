// The template form of an outbound message: a printf-like template whose
// first conversion is the identifier, formatted into a zero-filled heap block
// of the message's size.
#ifndef APROTOCOL_TEMPLATEBUILDER_H
#define APROTOCOL_TEMPLATEBUILDER_H

#include <cstddef>
#include <initializer_list>

#include "common/Catalogue.h"

namespace aprot {

// One value of a template, in template order after the identifier.
struct Arg {
    enum Kind : unsigned char { Int, Double, Text } kind;
    union {
        int i;
        double d;
        const char *s;
    };
    constexpr Arg(int v) : kind(Int), i(v) {}
    // Floats are widened exactly, as printf's %f would see them.
    constexpr Arg(float v) : kind(Double), d(v) {}
    constexpr Arg(double v) : kind(Double), d(v) {}
    constexpr Arg(const char *v) : kind(Text), s(v) {}
};

// Formats `templ` with `id` for its first %d and `values` for the rest:
//   %d  signed decimal int
//   %f  double, fixed, six decimals, '.' in any locale
//   %s  JSON string body (quote, backslash, bytes below 0x20 escaped)
// into a malloc block of `block` bytes, zero behind the text. A text that
// would not fit gets a block of its length plus one instead (never cut,
// never written past). Returns NULL when memory runs out. The kinds of
// `values` must match the template's conversions.
char *BuildTemplate(int id, const char *templ, std::size_t block, std::initializer_list<Arg> values);

// The same, for a message of the catalogue.
inline char *BuildTemplate(const catalogue::Outbound &m, std::initializer_list<Arg> values) {
    return BuildTemplate(m.id, m.templ, m.block, values);
}

}  // namespace aprot

#endif
