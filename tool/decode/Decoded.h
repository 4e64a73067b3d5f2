// One line of input as the text decoder took it: the one thing it hands
// whoever listens (the report, the reference host), once per line, when the
// line is decoded and before anything of it is printed.
#ifndef APROTOCOL_TOOL_DECODE_DECODED_H
#define APROTOCOL_TOOL_DECODE_DECODED_H

#include <string_view>
#include <vector>

#include "decode/Reasons.h"
#include "io/Capture.h"
#include "text/ValueTree.h"

namespace aptool {

// One callback call of an inbound text, or the members of an outbound one.
struct Delivery {
    const char *name = nullptr;  // its handler (in) or builder (out), as the catalogue names it
    // An object: the callback's values by the catalogue's names, or the
    // outbound text's members but its "Id".
    Value values;
    bool shown = true;           // the filters show it
};

struct DecodedLine {
    enum class Kind {
        Skipped,    // a blank or comment line of a capture
        Delivered,  // in: reached a callback; out: what its builder writes
        Dropped,    // reached nothing: `drop` says why
    };
    Kind kind = Kind::Skipped;
    std::string_view source;  // the file's name, "<stdin>", "<peer>"
    long line = 0;
    std::string_view raw;     // the line as read; empty for one never read whole
    std::string_view clock;   // a timed record's seconds as written; empty: untimed
    double time = 0;          // the same seconds
    capture::Dir dir = capture::Dir::In;
    bool undirected = false;  // its direction is unknown (a malformed record, a line never read)
    int id = 0;               // the "Id" as the dispatcher reads it; 0 without one
    // Delivered: one per callback call (in), the text's members (out).
    std::vector<Delivery> deliveries;
    Drop drop;                // Dropped: the reason and what decode says of it
    bool shown = true;        // the filters show it (a delivery of it, for one delivered)

    bool Timed() const { return !clock.empty(); }
};

}  // namespace aptool

#endif
