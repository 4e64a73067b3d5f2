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

// The identifier of a JSON text: true when `root` is an object whose "Id"
// member is a JSON integer, which `id` receives as json-c reads an int
// (clamped to int's range); false for anything else, `id` untouched.
bool IntegerId(json_object *root, int *id);

// Compact JSON text; "null" for null.
std::string JsonText(json_object *v);

}  // namespace aptool

#endif
