// The library's description of what each inbound message is read from, as
// the rest of the tool reaches it (the schema, lint and the documentation
// derive from it), and what the library's own readers make of a member.
#ifndef APROTOCOL_TOOL_BIND_CONTRACT_H
#define APROTOCOL_TOOL_BIND_CONTRACT_H

#include <json-c/json.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Contract.h"

namespace aptool::contract {

using aprot::contract::Cut;
using aprot::contract::Kind;
using aprot::contract::Member;
using aprot::contract::NonObject;

// An inbound message's members, in the order a sender writes them.
struct Message {
    int id = 0;
    const char *handler = nullptr;   // the catalogue's name
    const char *required = nullptr;  // the member it is not delivered without, or NULL
    const Member *members = nullptr;
    std::size_t count = 0;
    const Member *begin() const { return members; }
    const Member *end() const { return members + count; }
    // The member of that key, or NULL.
    const Member *Find(std::string_view key) const;
};

// Every decoded inbound identifier once, in catalogue order.
const std::vector<Message> &Inbound();
// The members of an inbound identifier, or NULL when nothing decodes it.
const Message *InboundById(int id);

// A list's element members.
inline const Member *ElementsBegin(const Member &m) { return m.elements; }
inline const Member *ElementsEnd(const Member &m) { return m.elements + m.elementCount; }
const Member *FindElement(const Member &list, std::string_view key);

// The field's name: the last part of where the value lands ("u8Month" of
// "time.u8Month"); empty for a member delivered as nothing of its own.
std::string_view FieldName(const Member &m);

// The integers that arrive as they are sent, for the integer kinds (a flag:
// 0 and 1); false for the others.
struct Range {
    int64_t min = 0;
    int64_t max = 0;
};
bool Unchanged(Kind k, Range *r);
bool IsReal(Kind k);  // Real32, Real64
bool IsText(Kind k);  // Text, Chars
// For people: "int32", "uint32 read as int32", "int16", "uint8", "flag",
// "float", "double", "text", "char[64]", "list".
std::string KindWords(const Member &m);

// What the library's readers make of `v` (not JSON null) for member `m`
// (not a list), as JSON text: 44 for "Month" 300, 80 for "80", true for a
// flag's 7 in a bool field, the cut text of a char array.
std::string Arrives(const Member &m, json_object *v);

}  // namespace aptool::contract

#endif
