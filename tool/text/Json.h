// JSON values as the tool's checks see them: parsed whole, compared as
// values (numbers by value), identified by their "Id", written compact.
#ifndef APROTOCOL_TOOL_JSON_H
#define APROTOCOL_TOOL_JSON_H

#include <json-c/json.h>

#include <memory>
#include <string>
#include <string_view>

namespace aptool {

struct JsonPut {
    void operator()(json_object *o) const { json_object_put(o); }
};
using JsonPtr = std::unique_ptr<json_object, JsonPut>;

// One whole JSON text: a value with nothing but blanks around it. The end
// of the text completes a number there ("5"), as a C text's NUL does.
struct Whole {
    enum class Fault { None, CutShort, NotJson, TextAfter };
    JsonPtr value;  // null on a fault, and for JSON null (json-c's NULL)
    Fault fault = Fault::None;
    const char *jsonWhy = "";  // json-c's words, for NotJson
    bool Ok() const { return fault == Fault::None; }
    // Why it is not JSON: "the text ends too early" or json-c's words.
    const char *NotJsonWhy() const { return fault == Fault::CutShort ? "the text ends too early" : jsonWhy; }
};
Whole ParseWholeText(std::string_view text);

// The same, with what is wrong in `why` (empty on success).
JsonPtr ParseWhole(std::string_view text, std::string &why);

// Equal as JSON values: numbers by value (1 and 1.0 are equal), texts byte
// for byte, arrays in order, objects with the same members.
bool JsonEqual(json_object *a, json_object *b);

// The "Id" of a text, read one way for every reader of the tool. The rule:
// the root must be an object; its "Id" member (json-c keeps one member per
// name, the last one written) is the identifier unless it is absent or JSON
// null; `id` is then json-c's int conversion, as the library's dispatcher
// makes it: an integer saturates at the int range, a number with decimals
// is truncated (NaN is 0), a text is scanned for a leading integer, true is
// 1. Readers that want more (the outbound check takes integers only) look at
// `is` and `member`.
struct TextId {
    enum class Is { NotObject, Missing, Null, Integer, Other };
    Is is = Is::NotObject;
    json_object *member = nullptr;  // the "Id" member, for Integer and Other
    int id = 0;                     // as the dispatcher reads it; 0 when there is none
    bool Present() const { return is == Is::Integer || is == Is::Other; }
};
TextId ReadId(json_object *root);
// ReadId's identifier when it is a JSON integer, as the tool's own peers
// write it; false, and `id` untouched, for anything else.
bool IntegerId(json_object *root, int *id);

// Compact JSON text; "null" for null.
std::string JsonText(json_object *v);

}  // namespace aptool

#endif
