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
// Builds the message that NAME and ARGS stand for, as `build` does: the
// text, which the caller frees, or NULL when ARGS ask for the builder's
// help, which it prints on `help`. Throws ToolError for what it cannot build.
char *BuildFromArgs(const std::string &name, const std::vector<std::string> &rest, std::FILE *help = stdout);

}  // namespace aptool

#endif
