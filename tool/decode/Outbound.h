// What each outbound message holds: the members its builder writes and their
// JSON types, learnt once from the builders themselves (each is called with
// its arguments at their defaults and with every part set, in every
// combination, so a member that only some arguments write, or an identifier
// that an argument picks, shows up). Checks a text against them: a text its
// builder could not have made is named with the difference.
#ifndef APROTOCOL_TOOL_OUTBOUND_H
#define APROTOCOL_TOOL_OUTBOUND_H

#include <json-c/json.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode/Reasons.h"

namespace aptool::outbound {

// The JSON types a builder writes: %d and Int as integers, %f and Double as
// numbers with decimals, texts as strings.
enum class Type : unsigned { Integer = 1, Real = 2, Text = 4 };
// "an integer", "a number with decimals", "a text"
const char *TypeWords(Type t);
// The type of a JSON value as a builder would have written it; false for a
// value no builder writes (null, a boolean, an object, an array).
bool TypeOf(json_object *v, Type *t);

struct Member {
    std::string name;
    unsigned types = 0;   // Type bits: the types the builder writes it as
    bool always = false;  // in every text of the message, whatever the arguments
    bool Takes(Type t) const { return (types & static_cast<unsigned>(t)) != 0; }
};

struct Message {
    int id = 0;
    const char *builder = nullptr;  // the catalogue's name
    bool known = false;             // false: the tool cannot call its builder
    std::vector<Member> members;    // in the order the builder writes them; "Id" is not one
    const Member *Find(std::string_view name) const;
};

// Every outbound identifier of the catalogue, in the catalogue's order.
const std::vector<Message> &All();
// The message of an outbound identifier, or NULL.
const Message *ById(int id);
// The messages a builder makes (PoiImportReq makes two); NAME with or
// without the AProtocol prefix. Empty when no builder has that name.
std::vector<const Message *> ByBuilder(std::string_view name);

struct Verdict {
    bool ok = false;
    int id = 0;                         // the text's "Id" when it is an int, else 0
    const Message *message = nullptr;   // set when the identifier is outbound
    Reason reason = Reason::NotBuilt;   // when not ok
    std::string why;                    // when not ok: the difference, for people
};

// Checks a parsed text (NULL: it was not JSON, which the caller names).
Verdict Check(json_object *root);
// Parses the `len` bytes of `text` (NUL-terminated at text[len]) and checks
// them; hands the document to `*root` (which
// the caller puts) when `root` is not NULL, and releases it otherwise.
Verdict CheckText(const char *text, std::size_t len, json_object **root = nullptr);

}  // namespace aptool::outbound

#endif
