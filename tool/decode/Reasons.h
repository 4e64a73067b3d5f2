// Why a line reached nothing: one set of reasons for decode, host and
// simulate, so that the same fault is named the same way by each of them.
#ifndef APROTOCOL_TOOL_REASONS_H
#define APROTOCOL_TOOL_REASONS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace aptool {

// In the order the summaries list them.
enum class Reason {
    TooLong,        // a line over the line limit
    Cut,            // the end of the input or connection inside a line
    NulByte,        // a NUL byte inside the line
    Malformed,      // a line starting with "(" that is no timed record
    NotJson,
    NotObject,
    NoId,
    NoHandler,      // inbound: no handler for the identifier
    MissingMember,  // inbound: a member the message needs
    NoCallback,     // inbound: the handler called no callback
    NotOutbound,    // outbound: no builder makes the identifier
    NotBuilt,       // outbound: members its builder does not write so
    kCount
};

// The reason in a few words, as the summaries print it.
const char *ReasonWords(Reason r);

// The words of a drop that every command says alike.
// A line over the limit: "longer than 65536 bytes (--max-line)".
std::string TooLongWhy(std::size_t maxLine);
// Empty when `text` holds no NUL byte; else where the first one is.
std::string NulByteWhy(std::string_view text);

}  // namespace aptool

#endif
