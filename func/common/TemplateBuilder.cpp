/*
 * Turns a template and its values into one heap text in two walks over the template. The first
 * checks each value against its conversion and adds up the exact length; a mismatch returns NULL
 * before anything is allocated. The second repeats the walk in the same order and writes without
 * checks, relying on what the first established. The caller owns the block and releases it with
 * free.
 */
#include "common/TemplateBuilder.h"

#include <cstdlib>
#include <cstring>

#include "common/TextFormat.h"

namespace aprot {

namespace {

// Up to this many doubles are formatted once, while measuring, and copied
// when writing; no template has more than four.
constexpr std::size_t kMaxDoubles = 6;

struct Piece {
    char text[kMaxDoubleText];
    std::size_t len;
};

}  // namespace

char *BuildTemplate(int id, const char *templ, std::size_t block, std::initializer_list<Arg> values) {
    Piece doubles[kMaxDoubles];
    std::size_t nDoubles = 0;

    // Pass 1: measure, so the block is known to hold the whole text.
    std::size_t len = 0;
    const Arg *next = values.begin();
    bool first = true;
    for (const char *p = templ; *p; ++p) {
        if (*p != '%') {
            ++len;
            continue;
        }
        ++p;
        char tmp[kMaxIntText];
        // The identifier takes the first conversion whatever its letter, so `values` starts at the
        // second.
        if (first) {
            len += static_cast<std::size_t>(WriteInt(tmp, id) - tmp);
            first = false;
            continue;
        }
        if (next == values.end()) return nullptr;  // template and values disagree
        const Arg &a = *next++;
        switch (*p) {
            case 'd':
                if (a.kind != Arg::Int) return nullptr;
                len += static_cast<std::size_t>(WriteInt(tmp, a.i) - tmp);
                break;
            case 'f': {
                // A seventh double is refused here, before it could be stored past the array.
                if (a.kind != Arg::Double || nDoubles == kMaxDoubles) return nullptr;
                Piece &pc = doubles[nDoubles++];
                pc.len = static_cast<std::size_t>(WriteDouble(pc.text, a.d) - pc.text);
                len += pc.len;
                break;
            }
            case 's':
                if (a.kind != Arg::Text || a.s == nullptr) return nullptr;
                len += EscapedLength(a.s, Slash::Keep);
                break;
            default:
                return nullptr;
        }
    }

    // Refuses a template without any conversion, and values left over.
    if (first || next != values.end()) return nullptr;

    // The one extra byte is for the NUL: with a block of 64, 63 characters still fit, while 64 get
    // 65 bytes.
    const std::size_t size = len + 1 > block ? len + 1 : block;
    char *out = static_cast<char *>(std::malloc(size));
    if (out == nullptr) return nullptr;
    // Also terminates the text, since pass 2 writes no NUL.
    std::memset(out, 0, size);

    // Pass 2: write.
    char *w = out;
    next = values.begin();
    first = true;
    std::size_t d = 0;
    for (const char *p = templ; *p; ++p) {
        if (*p != '%') {
            *w++ = *p;
            continue;
        }
        ++p;
        if (first) {
            w = WriteInt(w, id);
            first = false;
            continue;
        }
        const Arg &a = *next++;
        switch (*p) {
            case 'd': w = WriteInt(w, a.i); break;
            case 'f':
                std::memcpy(w, doubles[d].text, doubles[d].len);
                w += doubles[d++].len;
                break;
            // Only 's' gets here, as pass 1 refused other letters; the slash mode must match the
            // one measured with.
            default: w = WriteEscaped(w, a.s, Slash::Keep); break;
        }
    }
    return out;
}

}  // namespace aprot
