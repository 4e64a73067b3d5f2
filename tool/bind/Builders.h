// Outbound messages built from what a person writes: a builder's name or an
// outbound identifier, and its arguments as the command line gives them.
#ifndef APROTOCOL_TOOL_BIND_BUILDERS_H
#define APROTOCOL_TOOL_BIND_BUILDERS_H

#include <cstdio>
#include <string>
#include <vector>

namespace aptool {

// The builder NAME stands for: a builder's name with or without the
// AProtocol prefix, or an outbound identifier. Throws ToolError.
std::string ResolveBuilder(const std::string &name);

// What BuildFromArgs built.
struct Built {
    char *text = nullptr;  // the builder's text, which the caller frees; NULL when the help was printed
    int id = 0;            // its identifier, from the row that built it (the text is not read)
};
// Builds the message that NAME and ARGS stand for, as `build` does, or
// prints the builder's help on `help` when ARGS ask for it. Throws ToolError
// for what it cannot build.
Built BuildFromArgs(const std::string &name, const std::vector<std::string> &rest, std::FILE *help = stdout);

}  // namespace aptool

#endif
