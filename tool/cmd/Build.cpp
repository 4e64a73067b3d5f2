// aprotocol build NAME [ARGS ...]: calls one builder and prints its text.
#include <cstdio>
#include <cstdlib>

#include "bind/Builders.h"
#include "cmd/Commands.h"
#include "text/Error.h"
#include "text/LogSink.h"

namespace aptool {

int RunBuild(const std::string &name, const std::vector<std::string> &rest, int logLevel) {
    Built built;
    {
        StderrLog log(logLevel);
        built = BuildFromArgs(name, rest);
    }
    if (built.text == nullptr) return kOk;  // the help was asked for
    std::printf("%s\n", built.text);
    std::free(built.text);
    return kOk;
}

}  // namespace aptool
