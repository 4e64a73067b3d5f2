// The escaper copies plain runs eight bytes at a time: every byte to escape
// must be found wherever it falls in a word, and everything else copied as
// it is.
#include <string>

#include "Support.h"
#include "common/TextFormat.h"

using namespace aprot;

namespace {

// Byte by byte, the escapes the messages use.
std::string Reference(const std::string &s, Slash slash) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '/': out += slash == Slash::Escape ? "\\/" : "/"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string Escaped(const std::string &s, Slash slash) {
    std::string out(EscapedLength(s.c_str(), slash), '\0');
    char *end = WriteEscaped(&out[0], s.c_str(), slash);
    EXPECT_EQ(static_cast<std::size_t>(end - out.data()), out.size()) << s;
    return out;
}

TEST(TextEscapeRuns, EveryByteToEscapeIsFoundAtEveryPlaceOfAWord) {
    // Neighbours of the special bytes, and bytes with the high bit set, must
    // not be taken for them.
    const std::string specials{'"', '\\', '/', '\b', '\n', '\r', '\t', '\x01', '\x1f', '\x20', '\x21', '\x2e',
                               '\x30', '\x5b', '\x5d', '\x7f', '\x80', '\xa2', '\xdc', '\xaf', '\xff'};
    for (Slash slash : {Slash::Keep, Slash::Escape}) {
        for (std::size_t len = 1; len <= 24; ++len) {
            for (std::size_t pos = 0; pos < len; ++pos) {
                for (char c : specials) {
                    std::string s(len, 'a');
                    for (std::size_t i = 0; i < len; ++i) s[i] = static_cast<char>('a' + i % 26);
                    s[pos] = c;
                    EXPECT_EQ(Escaped(s, slash), Reference(s, slash))
                        << "length " << len << ", byte " << static_cast<int>(static_cast<unsigned char>(c))
                        << " at " << pos;
                }
            }
        }
    }
}

TEST(TextEscapeRuns, RunsOfEscapesAndPlainTextAlternate) {
    const std::string cases[] = {
        "",
        "国家体育场（鸟巢）地下停车场P1区东侧入口",
        "010-84373008/84373009",
        "\"\"\"\"\"\"\"\"\"\"",
        "a\nb\nc\nd\ne\nf\ng\nh\ni\nj",
        "https://img.example.invalid/avatar/88213407.png?size=64&x=\"1\"",
        std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16) + "tail",
    };
    for (const std::string &s : cases)
        for (Slash slash : {Slash::Keep, Slash::Escape}) EXPECT_EQ(Escaped(s, slash), Reference(s, slash)) << s;
}

}  // namespace
