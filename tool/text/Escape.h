// How a text's bytes are written for JSON, for people, for markup and for
// log lines: valid UTF-8 kept, the rest escaped; binary data as base64.
#ifndef APROTOCOL_TOOL_TEXT_ESCAPE_H
#define APROTOCOL_TOOL_TEXT_ESCAPE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace aptool {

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
// The code point of a valid UTF-8 sequence of `len` bytes at p when a
// terminal would act on it (a C1 control, a bidirectional override or
// mark), else 0. Every escape here writes such a character as \uXXXX.
unsigned TerminalControl(const unsigned char *p, std::size_t len);
// Length of the valid UTF-8 sequence at p[0..n), or 0 when p[0] starts none.
std::size_t Utf8Length(const unsigned char *p, std::size_t n);
// Standard base64 with padding.
std::string Base64(const unsigned char *p, std::size_t n);
// A text for a log line: C-like escapes, invalid UTF-8 as \xXX, cut at a
// character boundary after about `max` bytes with the full size added.
std::string Printable(std::string_view text, std::size_t max = 200);

}  // namespace aptool

#endif
