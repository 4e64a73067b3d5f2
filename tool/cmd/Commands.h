// The tool's commands.
#ifndef APROTOCOL_TOOL_COMMANDS_H
#define APROTOCOL_TOOL_COMMANDS_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace aptool {

// A log level above every level the library uses: -q.
inline constexpr int kNoLibraryLog = 1000;

struct DecodeOptions {
    std::vector<std::string> files;  // none, or "-", for standard input
    int logLevel = 8;
    bool text = false;
    bool follow = false;             // go on reading what is appended to the one FILE
    std::size_t maxLine = 64 * 1024;
    std::string ids;                 // --id LIST; empty: every identifier
    std::string dir;                 // --dir in|out; empty: both
    std::vector<std::string> handlers;
};
int RunDecode(const DecodeOptions &options);

struct ReportOptions {
    std::vector<std::string> files;  // "-" for standard input
    std::string output;
    double gap = 3;                  // seconds of silence that count as a gap
    std::string dygraphs = "/usr/share/javascript/dygraphs";  // where libjs-dygraphs installs it
};
int RunReport(const ReportOptions &options);

// `rest` holds the builder's arguments as given (a --help among them asks
// for the builder's help).
int RunBuild(const std::string &name, const std::vector<std::string> &rest, int logLevel);

// Missing: the catalogue rows the tool has no entry for, and entries that
// match no row. Records: every record's fields as the tool knows them.
enum class ListForm { Plain, Json, Markdown, Missing, Records };
int RunList(ListForm form);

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
int RunSimulate(const SimulateOptions &options);

struct HostOptions {
    std::string connect;
    bool text = false;
    int logLevel = 8;
    double linger = 0.5;   // seconds of reading after the last command
    double retry = 0;      // seconds of trying to connect
    std::size_t maxLine = 64 * 1024;
    std::size_t maxQueue = 1024 * 1024;
    std::string record;    // record the conversation as a timed capture
    std::string hide;      // identifiers whose deliveries are counted, not printed
    std::string ids;       // --id LIST: only these are shown
    std::string dir;       // --dir in|out: only this direction is shown
};
int RunHost(const HostOptions &options);

// The commands, options and builder names of APP, for the shell
// completions (aprotocol completion-words).
int RunCompletionWords(const CLI::App &app);

}  // namespace aptool

#endif
