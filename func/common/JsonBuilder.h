// The json-c form of an outbound message: an object built member by member,
// "Id" first, serialised in json-c's spaced form and copied into a heap block
// of exactly its length plus one.
#ifndef APROTOCOL_JSONBUILDER_H
#define APROTOCOL_JSONBUILDER_H

#include <cstddef>

struct json_object;

namespace aprot {

// Usage: return JsonMessage(40500).Text("KeyWord", r->szKeyWord).Int(...).Finish();
//
// Keys must be string literals: json-c keeps the pointer instead of a copy,
// which is both cheaper and one allocation that cannot fail. Doubles print
// with six decimals and strings with the escapes of the protocol (the slash
// as \/, control bytes as \b \n \r \t or \u00xx) through serialisers set on
// each value, so json-c's process-wide settings are never touched.
//
// Any failure (an object json-c cannot create, a member it cannot add, a text
// it cannot serialise whole, the block) makes Finish() return NULL: a message
// with a member silently missing or nulled would be corrupted data.
class JsonMessage {
public:
    explicit JsonMessage(int id);
    ~JsonMessage();
    JsonMessage(const JsonMessage &) = delete;
    JsonMessage &operator=(const JsonMessage &) = delete;

    JsonMessage &Int(const char *key, int value);
    JsonMessage &Double(const char *key, double value);
    // A NULL text fails the message: there is no text to send.
    JsonMessage &Text(const char *key, const char *value);

    // Serialises, copies into a block of exactly the text's length plus one
    // and releases the object. NULL on any failure.
    char *Finish();

private:
    void Add(const char *key, json_object *value, std::size_t valueLen);

    json_object *obj_;
    std::size_t expected_;  // length the serialised text must have
    int members_;
};

}  // namespace aprot

#endif
