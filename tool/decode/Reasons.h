// Why a line reached nothing: one set of reasons for decode, host and
// simulate, and the words of each drop, so that the same fault is named the
// same way by each of them.
#ifndef APROTOCOL_TOOL_REASONS_H
#define APROTOCOL_TOOL_REASONS_H

#include <json-c/json.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Json.h"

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

// A drop: its reason and what it says.
struct Drop {
    Reason reason = Reason::NotJson;
    std::string why;
};

// ---- the words of a drop, for every command that names one ----------------

// A line over the limit: "longer than 65536 bytes (--max-line)".
std::string TooLongWhy(std::size_t maxLine);
// Empty when `text` holds no NUL byte; else where the first one is.
std::string NulByteWhy(std::string_view text);
// "not JSON (json-c: WORDS)"; "not JSON" without words.
std::string NotJsonWhy(std::string_view jsonWords);
// A text too long for json-c, and one it had no memory for.
std::string BeyondJsonCWhy();
std::string NoMemoryWhy();
// A text that starts with a UTF-8 byte-order mark, which no JSON text carries.
bool StartsWithByteOrderMark(std::string_view text);
std::string ByteOrderMarkWhy();
// "not a JSON object but WHAT"
std::string NotObjectWhy(std::string_view what);
// Of a text without an identifier: "no \"Id\" member", "its \"Id\" is null".
std::string NoIdWhy(const TextId &t);
// "its \"Id\" is WHAT; builders write an integer"
std::string IdNotBuiltWhy(std::string_view what);

// Inbound: "no handler for the identifier ID", naming an outbound one.
std::string NoHandlerWhy(int id);
// "message ID needs the member \"NAME\", which is missing" (or null).
std::string MissingMemberWhy(int id, const char *member, bool null);
// "HANDLER called no callback", saying when the tool has none for its
// registration (`registration` NULL: it has one).
std::string NoCallbackWhy(const char *handler, const char *registration);
// After a drop for a text that is no routed object: the debug hook saw it all the same.
inline constexpr const char *kHookSawIt = " (yet the debug hook saw it)";

// Outbound: "no builder makes the identifier ID", naming an inbound one.
std::string NotOutboundWhy(long long id);
std::string CannotCallWhy(const char *builder);
// "not what BUILDER writes: DIFFERENCES" (already joined).
std::string NotBuiltWhy(const char *builder, const std::string &differences);
std::string TextAfterObjectWhy();
// The differences a text has with what its builder writes, one each.
std::string MemberMissingWords(const std::string &member);
std::string NotAMemberWords(const std::string &member);
std::string MemberTypeWords(const std::string &member, std::string_view is, std::string_view takes);
std::string BeyondIntWords(const std::string &member, long long value);
std::string MemberNulWords(const std::string &member);

// ---- an inbound text read by the tool itself --------------------------------

// An inbound text read once by the tool, as the dispatcher reads it (to the
// NUL, what follows a whole value ignored), for what the library's delivery
// leaves unknown: the identifier of a handler of several, or why the text
// reached nothing.
struct InboundRead {
    explicit InboundRead(const char *text);
    json_tokener_error error = json_tokener_success;  // before root, which the parse sets it with
    JsonPtr root;
    TextId id;
};

// Why an inbound text reached no callback. `routed`: the dispatcher showed
// it to its debug hook.
Drop InboundDrop(const char *text, const InboundRead &read, bool routed);

}  // namespace aptool

#endif
