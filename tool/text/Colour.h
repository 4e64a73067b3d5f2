// Colour on a terminal only. The mode comes from --color; in the automatic
// mode a stream is coloured when it is a terminal (and TERM is not "dumb")
// and NO_COLOR is unset or empty, so that no escape byte ever reaches a pipe
// or a file unless --color=always asks for it.
#ifndef APROTOCOL_TOOL_COLOUR_H
#define APROTOCOL_TOOL_COLOUR_H

#include <cstdio>
#include <string>
#include <string_view>

namespace aptool {

enum class ColourMode { Auto, Always, Never };
// Before anything is printed.
void SetColourMode(ColourMode mode);

// What stands out, and how.
enum class Paint {
    Id,       // a message identifier in the text form
    Drop,     // a text that reached no callback
    Failure,  // an error, a failure logged by the library
    Warning,  // a finding that is not an error
    Faint,    // what is there to be skipped over (a log line's level and place)
};

// Whether `stream` (stdout or stderr) gets colour.
bool Coloured(std::FILE *stream);
// `text` in the paint when `stream` gets colour, else as it is.
std::string Painted(std::FILE *stream, Paint paint, std::string_view text);

}  // namespace aptool

#endif
