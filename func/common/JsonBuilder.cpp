/*
 * Builds one outbound message as a json-c object and predicts the length of its text while doing
 * so. The constructor and the typed adders each create a value, measure its text with the same
 * writer or escaping rule that later serialises it, and pass both to Add. Finish serialises the
 * object and accepts the text only if its length equals that prediction. A failed step releases
 * the object and leaves obj_ null, which turns later calls into no-ops and makes Finish return
 * NULL.
 */
#include "common/JsonBuilder.h"

#include <json-c/json.h>

#include <cstdlib>
#include <cstring>

#include "AProtocol.h"
#include "AProtocolHostServices.h"
#include "common/TextFormat.h"

namespace aprot {

namespace {

int SerialiseDouble(json_object *jso, printbuf *pb, int, int) {
    char buf[kMaxDoubleText];
    const char *end = WriteDouble(buf, json_object_get_double(jso));
    return printbuf_memappend(pb, buf, static_cast<int>(end - buf)) < 0 ? -1 : 0;
}

int SerialiseString(json_object *jso, printbuf *pb, int, int) {
    const char *s = json_object_get_string(jso);
    char small[256];
    // The 2 is for the quotes. Up to 254 escaped bytes fit the stack buffer; longer text goes to
    // the heap.
    const std::size_t n = EscapedLength(s, Slash::Escape) + 2;
    char *buf = n <= sizeof small ? small : static_cast<char *>(std::malloc(n));
    if (buf == nullptr) return -1;
    buf[0] = '"';
    WriteEscaped(buf + 1, s, Slash::Escape);
    buf[n - 1] = '"';
    const int rc = printbuf_memappend(pb, buf, static_cast<int>(n));
    if (buf != small) std::free(buf);
    return rc < 0 ? -1 : 0;
}

}  // namespace

JsonMessage::JsonMessage(int id) : obj_(json_object_new_object()), expected_(3), members_(0) {
    // expected_ starts with "{" and " }".
    char tmp[kMaxIntText];
    Add("Id", obj_ ? json_object_new_int(id) : nullptr, static_cast<std::size_t>(WriteInt(tmp, id) - tmp));
}

JsonMessage::~JsonMessage() {
    if (obj_) json_object_put(obj_);
}

// Takes over the caller's reference to value on every path, so callers never release it. A null
// value fails the whole message.
void JsonMessage::Add(const char *key, json_object *value, std::size_t valueLen) {
    if (obj_ == nullptr) {
        if (value) json_object_put(value);
        return;
    }
    // KEY_IS_NEW skips json-c's duplicate look-up, so a key must be added only once per message.
    const unsigned opts = JSON_C_OBJECT_ADD_KEY_IS_NEW | JSON_C_OBJECT_ADD_CONSTANT_KEY;
    if (value == nullptr || json_object_object_add_ex(obj_, key, value, opts) != 0) {
        // json-c keeps neither the member nor the value when adding fails.
        if (value) json_object_put(value);
        json_object_put(obj_);
        obj_ = nullptr;
        return;
    }
    // [", "] " \"" key "\": " value
    expected_ += (members_ ? 1 : 0) + 2 + std::strlen(key) + 3 + valueLen;
    // Raised after the sum, so the first member counts no comma: Id 40500 gives 3 + 0 + 2 + 2 + 3
    // + 5 = 15.
    ++members_;
}

JsonMessage &JsonMessage::Int(const char *key, int value) {
    char tmp[kMaxIntText];
    Add(key, obj_ ? json_object_new_int(value) : nullptr, static_cast<std::size_t>(WriteInt(tmp, value) - tmp));
    return *this;
}

JsonMessage &JsonMessage::Double(const char *key, double value) {
    json_object *v = obj_ ? json_object_new_double(value) : nullptr;
    if (v) json_object_set_serializer(v, SerialiseDouble, nullptr, nullptr);
    char tmp[kMaxDoubleText];
    Add(key, v, static_cast<std::size_t>(WriteDouble(tmp, value) - tmp));
    return *this;
}

JsonMessage &JsonMessage::Text(const char *key, const char *value) {
    json_object *v = obj_ && value ? json_object_new_string(value) : nullptr;
    if (v) json_object_set_serializer(v, SerialiseString, nullptr, nullptr);
    Add(key, v, value ? EscapedLength(value, Slash::Escape) + 2 : 0);
    return *this;
}

char *JsonMessage::Finish() {
    if (obj_ == nullptr) return nullptr;
    std::size_t len = 0;
    const char *text = json_object_to_json_string_length(obj_, JSON_C_TO_STRING_SPACED, &len);
    char *out = nullptr;
    // json-c ignores some of its own append failures: only a text of exactly
    // the measured length is the whole object.
    if (text != nullptr && len == expected_) {
        out = static_cast<char *>(std::malloc(len + 1));
        if (out) {
            std::memset(out, 0, len + 1);
            ZtStrlcpy(out, text, static_cast<unsigned int>(len + 1));
        }
    }
    // text belongs to obj_, so the copy must come before this release.
    json_object_put(obj_);
    obj_ = nullptr;
    return out;
}

}  // namespace aprot
