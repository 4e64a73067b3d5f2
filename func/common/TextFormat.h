// Text pieces shared by both builder forms: JSON string bodies, ints and
// six-decimal doubles, all independent of the process locale.
#ifndef APROTOCOL_TEXTFORMAT_H
#define APROTOCOL_TEXTFORMAT_H

#include <cstddef>

namespace aprot {

// Longest text FormatDouble can produce: %f of -DBL_MAX is 309 digits, a
// sign, a point and six decimals; NaN and infinities are shorter.
constexpr std::size_t kMaxDoubleText = 320;
constexpr std::size_t kMaxIntText = 12;

enum class Slash { Keep, Escape };

// Length of the JSON string body for `s` (without the quotes): quote and
// backslash escaped, \b \n \r \t by name, other bytes below 0x20 as \u00xx,
// the slash only when asked (the json-c form escapes it, templates do not).
std::size_t EscapedLength(const char *s, Slash slash);
// Writes that body to `out`, which must hold EscapedLength bytes; returns the
// end. No NUL is written.
char *WriteEscaped(char *out, const char *s, Slash slash);

// Signed decimal; `out` must hold kMaxIntText bytes. Returns the end.
char *WriteInt(char *out, int v);
// Fixed notation with six decimals and a '.' whatever LC_NUMERIC says, as the
// C locale's %f prints it; NaN and the infinities as json-c spells them (NaN,
// Infinity, -Infinity), so the text stays readable by json-c. `out` must hold
// kMaxDoubleText bytes. Returns the end.
char *WriteDouble(char *out, double v);

}  // namespace aprot

#endif
