// A double as an integer without undefined behaviour: a time, a rate or a
// position made from input may be NaN, infinite or beyond the integer type,
// and a plain cast of those is undefined.
#ifndef APROTOCOL_TOOL_TEXT_CLAMP_H
#define APROTOCOL_TOOL_TEXT_CLAMP_H

#include <limits>
#include <type_traits>

namespace aptool {

// `d` truncated toward zero as I; beyond I's range its nearest end, NaN
// `nan`.
template <class I>
I ClampTo(double d, I nan = 0) {
    static_assert(std::is_integral_v<I>, "an integer type");
    if (d != d) return nan;
    // the ends as doubles: a 64-bit max rounds up to 2^63, which no value
    // below it reaches, so >= keeps the cast in range
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (d <= lo) return std::numeric_limits<I>::min();
    if (d >= hi) return std::numeric_limits<I>::max();
    return static_cast<I>(d);
}

}  // namespace aptool

#endif
