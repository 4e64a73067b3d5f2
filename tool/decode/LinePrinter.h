// What decode prints of a line: each delivery shown as one line on standard
// output, in JSON or in the compact text form, and a drop shown as one line
// on standard error.
#ifndef APROTOCOL_TOOL_DECODE_LINEPRINTER_H
#define APROTOCOL_TOOL_DECODE_LINEPRINTER_H

#include <string>

#include "decode/Decoded.h"
#include "text/OutputLine.h"

namespace aptool {

class LinePrinter {
public:
    // `text`: the compact form; `showSource`: each delivery names its source.
    LinePrinter(bool text, bool showSource);
    // What the filters show of `l`.
    void Print(const DecodedLine &l);

private:
    void Head(const DecodedLine &l, const Delivery &d);
    void One(const DecodedLine &l, const Delivery &d);

    const bool text_;
    const bool showSource_;
    Out out_;
    std::string line_;
};

}  // namespace aptool

#endif
