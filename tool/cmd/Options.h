// What several commands offer alike: the library's log level, the bounds
// of a line and of a queue, the compact text form, captures read at once.
#ifndef APROTOCOL_TOOL_CMD_OPTIONS_H
#define APROTOCOL_TOOL_CMD_OPTIONS_H

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

#include "io/Signals.h"

namespace aptool::options {

// --log-level and -q, the same on every command that runs the library.
void AddLog(CLI::App *cmd, int &level);

// The longest --max-line.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1024} * 1024;
// -j N, --jobs N: captures decoded at once, each in a process of its own;
// 0 is one per core. `why` says what the default is and why.
void AddJobs(CLI::App *cmd, int &jobs, const std::string &why);

// What -j runs for `info` and `lint`, which read each capture alone:
// one(file, signals, saved) for each of `files`, in processes of their own,
// up to `jobs` (0: one per core) at once when there are several and none is
// standard input, else one after another in this process; each capture's
// `saved` text (its counts) goes to `take` in the captures' order. Returns a
// stop's status (kInterrupted or above) when one came, else a failed
// capture's, else kOk.
using CaptureJob = std::function<int(const std::string &, const channel::StopSignals &, std::string &)>;
int EachCapture(const std::vector<std::string> &files, int jobs, const CaptureJob &one,
                const std::function<void(const std::string &)> &take);

// --max-line: `what` says what a line is and what happens to a longer one;
// the default and the bound follow it.
void AddMaxLine(CLI::App *cmd, std::size_t &maxLine, const std::string &what);

// A line's and a queue's bytes, as --max-line and --max-queue take them.
extern const CLI::Range kLineBytes;
extern const CLI::Range kQueueBytes;

// --text's description.
extern const char *const kTextForm;

}  // namespace aptool::options

#endif
