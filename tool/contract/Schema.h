// The JSON Schema (draft 2020-12) of the messages, made from the library's
// own tables: an inbound message's members as its decoder reads them (the
// contract table), an outbound message's as its builder writes them (learnt
// from the builder). A text is checked by its "Id"; every member outside
// its message's is refused. What JSON Schema cannot say (a char array's
// bytes, a cut at the first line) is said in annotations of our own,
// "x-aprotocol-...", which validators pass over.
#ifndef APROTOCOL_TOOL_CONTRACT_SCHEMA_H
#define APROTOCOL_TOOL_CONTRACT_SCHEMA_H

#include <string>
#include <vector>

namespace aptool::contract {

// Every identifier the schema describes, once, in catalogue order: the
// outbound ones, then the inbound ones.
const std::vector<int> &SchemaIds();

// The document for the messages of `ids` (all of them when empty), in
// catalogue order whatever the order of `ids`, pretty-printed, with a
// newline at the end. An identifier that is not one of SchemaIds() adds
// nothing.
std::string SchemaText(const std::vector<int> &ids);

}  // namespace aptool::contract

#endif
