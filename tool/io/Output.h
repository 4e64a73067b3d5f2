// What the tool writes as a file of its own (a report page, a JUnit report,
// a recording): never one of the files it reads, and a page or report
// either whole or not there at all.
#ifndef APROTOCOL_TOOL_IO_OUTPUT_H
#define APROTOCOL_TOOL_IO_OUTPUT_H

#include <string>
#include <string_view>
#include <vector>

namespace aptool::output {

// An input of the command: its path ("-" for standard input) and what it is
// for the message ("the capture", "the scenario").
struct Input {
    std::string path;
    std::string what;
};

// Throws ToolError (usage) naming `option` and the input when `path` is the
// same file as one of `inputs` (the same device and inode, whatever the
// names: a hard link or a symbolic link to it too), standard input
// included. Call it before anything is opened for writing.
void RefuseInput(const std::string &path, const std::string &option, const std::vector<Input> &inputs);

// Writes `bytes` as the file `path`: through a new file made beside it
// (O_EXCL, so nothing planted at that name is written through) and renamed
// over `path` once complete, so a reader never sees half a file. A path
// that names a device or a pipe (/dev/stdout) is written as it is. Throws
// ToolError (input) when it cannot; nothing is left behind then.
void WriteWhole(const std::string &path, std::string_view bytes);

}  // namespace aptool::output

#endif
