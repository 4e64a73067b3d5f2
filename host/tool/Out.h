// One output line of the tool, written either as JSON or in the compact text
// form. Both take the same calls, so every value printer serves both forms.
#ifndef APROTOCOL_TOOL_OUT_H
#define APROTOCOL_TOOL_OUT_H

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

// The JSON string body of `p`: escapes as Out::Text does in JSON.
void AppendJsonText(std::string &s, const char *p, std::size_t n);
// The same text for human eyes: C-like escapes, invalid bytes as \xXX.
void AppendPlainText(std::string &s, const char *p, std::size_t n);
// How AppendVisible shows a text's bytes.
struct Visibility {
    std::string_view keep;       // control characters shown as they are
    bool upper = false;          // \xNN rather than \xnn
    bool nonCharacters = false;  // U+FFFE and U+FFFF as bytes too (XML refuses them)
};
// A text with every byte visible, for a log line or a page: valid UTF-8 as
// it is; a byte that starts no valid sequence, and a control character or
// DEL that `v.keep` does not hold, as \xnn. Only the sequences that start in
// the first `max` bytes; returns how many bytes it took.
std::size_t AppendVisible(std::string &s, std::string_view t, const Visibility &v,
                          std::size_t max = std::string_view::npos);
// Text for XML or HTML, element content and quoted attribute values alike:
// its bytes as AppendVisible shows them with `v`, then the markup
// characters, and the line feeds and tabs kept, as references.
void AppendMarkup(std::string &s, std::string_view t, const Visibility &v);
// Length of the valid UTF-8 sequence at p[0..n), or 0 when p[0] starts none.
std::size_t Utf8Length(const unsigned char *p, std::size_t n);
// Standard base64 with padding.
std::string Base64(const unsigned char *p, std::size_t n);
// `v` with `decimals` digits after the point, as printf's %.*f writes it.
std::string Fixed(double v, int decimals);

}  // namespace aptool

#endif
