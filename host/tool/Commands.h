// The tool's three commands.
#ifndef APROTOCOL_TOOL_COMMANDS_H
#define APROTOCOL_TOOL_COMMANDS_H

#include <string>
#include <vector>

namespace aptool {

struct DecodeOptions {
    std::vector<std::string> files;  // none, or "-", for standard input
    int logLevel = 8;
    bool text = false;
};
int RunDecode(const DecodeOptions &options);

// `rest` holds the builder's arguments as given (a --help among them asks
// for the builder's help).
int RunBuild(const std::string &name, const std::vector<std::string> &rest, int logLevel);

// Missing: the catalogue rows the tool has no entry for, and entries that
// match no row. Records: every record's fields as the tool knows them.
enum class ListForm { Plain, Json, Markdown, Missing, Records };
int RunList(ListForm form);

}  // namespace aptool

#endif
