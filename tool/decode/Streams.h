// The streams of inbound texts that the application sends steadily, whose
// silences the report draws as gaps and info measures: one table for both.
#ifndef APROTOCOL_TOOL_DECODE_STREAMS_H
#define APROTOCOL_TOOL_DECODE_STREAMS_H

#include <cstddef>
#include <iterator>

namespace aptool {

struct Stream {
    const char *name;
    int lo, hi;  // inbound identifiers
};
inline constexpr Stream kStreams[] = {
    {"guidance", 30409, 30409},
    {"speed", 30606, 30606},
    {"positioning", 30600, 30605},
    {"heartbeat", 30900, 30900},
};
inline constexpr std::size_t kStreamCount = std::size(kStreams);

// The place of `id`'s stream in kStreams, or kStreamCount for none.
inline std::size_t StreamOf(int id) {
    for (std::size_t s = 0; s < kStreamCount; ++s)
        if (id >= kStreams[s].lo && id <= kStreams[s].hi) return s;
    return kStreamCount;
}

}  // namespace aptool

#endif
