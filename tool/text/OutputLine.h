// One output line of the tool, written either as JSON or in the compact text
// form. Both take the same calls, so every value printer serves both forms.
#ifndef APROTOCOL_TOOL_TEXT_OUTPUTLINE_H
#define APROTOCOL_TOOL_TEXT_OUTPUTLINE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace aptool {

class Out {
public:
    enum class Form { Json, Text };
    explicit Out(Form form) : form_(form) {}

    Form form() const { return form_; }
    // Empty again, for the next line, keeping its room.
    void Clear() {
        s_.clear();
        open_.clear();
        afterKey_ = false;
    }

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // A sequence of name=value pairs without braces (the text form's line).
    void BeginBare() { open_.push_back(false); }
    void EndBare() { open_.pop_back(); }
    // The name of the next value inside an object.
    void Key(std::string_view name);

    void Int(long long v);
    void UInt(unsigned long long v);
    void Real(double v);  // shortest text that reads back as the same double
    void Real(float v);   // shortest text that reads back as the same float
    void Bool(bool v);
    void Null();
    // Bytes of a text. Valid UTF-8 goes out as it is; every byte that is not
    // part of a valid UTF-8 sequence is kept, as \udcXX in JSON (the lone
    // low surrogate that stands for an undecodable byte, as in Python's
    // surrogateescape) and as \xXX in the text form.
    void Text(const char *p, std::size_t n);
    void Text(std::string_view s) { Text(s.data(), s.size()); }
    // Binary data: base64 in JSON, its size (and base64) in the text form.
    void Bytes(const unsigned char *p, std::size_t n);
    // A word written as it is in the text form and as a JSON string in JSON.
    void Word(std::string_view w);
    // A number already in JSON's form (digits, a point, digits), written as
    // it is in both forms: a time kept to its last written decimal.
    void Number(std::string_view digits);

    const std::string &str() const { return s_; }

private:
    void Value();  // separator before a value

    Form form_;
    std::string s_;
    // One entry per open object or array: whether it holds a value yet.
    std::vector<bool> open_;
    bool afterKey_ = false;
};

// `v` with `decimals` digits after the point, as printf's %.*f writes it.
std::string Fixed(double v, int decimals);

}  // namespace aptool

#endif
