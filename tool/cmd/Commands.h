// The tool's commands, one file each. A command adds itself and its own
// options to the command line and says how it runs once the line is parsed;
// main.cpp only puts them in order and runs the one given.
#ifndef APROTOCOL_TOOL_CMD_COMMANDS_H
#define APROTOCOL_TOOL_CMD_COMMANDS_H

#include <cstddef>
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace aptool {

struct Command {
    CLI::App *app;             // the subcommand, with its options
    std::function<int()> run;  // once it was parsed: its exit status
};

Command AddDecode(CLI::App &tool);
Command AddReport(CLI::App &tool);
Command AddInfo(CLI::App &tool);
Command AddLint(CLI::App &tool);
Command AddBuild(CLI::App &tool);
Command AddList(CLI::App &tool);
Command AddSchema(CLI::App &tool);
Command AddSimulate(CLI::App &tool);
Command AddHost(CLI::App &tool);
// The commands, options and builder names of the whole tool, for the shell
// completions (aprotocol completion-words); hidden from --help.
Command AddCompletionWords(CLI::App &tool);

struct SimulateOptions {
    std::string listen;
    std::string scenario;  // empty: the built-in default
    double rate = 0;       // lines per second of the stream; 0: the scenario's
    std::string replay;    // a capture whose in texts replace the stream
    double speed = -1;     // of the stream's timing; negative: the scenario's
    std::string record;    // record each host's conversation (see Simulate.cpp)
    std::size_t maxLine = 64 * 1024;
    std::size_t maxQueue = 1024 * 1024;
    bool allowRemote = false;
    long serve = 0;        // stop after this many hosts have left; 0: never
    bool once = false;     // serve one host, run the steps, exit with their verdict
    std::string junit;     // with once: the JUnit XML report's file; empty: none
};

// Not a level: --log-level not given to host.
inline constexpr int kHostLogDefault = -1;

struct HostOptions {
    std::string connect;
    bool text = false;
    int logLevel = kHostLogDefault;  // the library's failure lines, from 8 up at a terminal
    double linger = 0.5;   // seconds of reading after the last command
    double retry = 0;      // seconds of trying to connect
    std::size_t maxLine = 64 * 1024;
    std::size_t maxQueue = 1024 * 1024;
    std::string record;    // record the conversation as a timed capture
    std::string hide;      // identifiers whose deliveries are counted, not printed
    std::string ids;       // --id LIST: only these are shown
    std::string dir;       // --dir in|out: only this direction is shown
};

}  // namespace aptool

#endif
