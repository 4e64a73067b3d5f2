// The tool's one error type: a message for the user and the exit code.
#ifndef APROTOCOL_TOOL_ERROR_H
#define APROTOCOL_TOOL_ERROR_H

#include <stdexcept>
#include <string>

namespace aptool {

// Exit codes: 0 done, 1 the input was wrong (a value, a file, a refused
// message), 2 the command line does not make sense (unknown command, option
// or builder, wrong number of arguments), 130 interrupted by Ctrl-C (as a
// shell reports a program that SIGINT killed).
enum Exit : int { kOk = 0, kInput = 1, kUsage = 2, kInterrupted = 130 };

class ToolError : public std::runtime_error {
public:
    ToolError(int code, const std::string &what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

}  // namespace aptool

#endif
