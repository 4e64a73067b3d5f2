// Captures read line by line into a TextDecoder: files, standard input, or
// one file followed as it grows.
#ifndef APROTOCOL_TOOL_DECODE_CAPTUREREADER_H
#define APROTOCOL_TOOL_DECODE_CAPTUREREADER_H

#include <cstddef>
#include <string>
#include <vector>

#include "decode/TextDecoder.h"
#include "io/Signals.h"

namespace aptool {

// What to read, and how.
struct CaptureSources {
    std::vector<std::string> files;  // none, or "-", for standard input
    std::size_t maxLine = 64 * 1024;
    bool follow = false;             // go on reading what is appended to the one FILE
};

// Reads the captures to their end or a stop signal, every line to `d`. A
// file that cannot be read is named on standard error and makes the result
// kInput; the others are still read.
int ReadCaptures(TextDecoder &d, const CaptureSources &sources, const channel::StopSignals &signals);

}  // namespace aptool

#endif
