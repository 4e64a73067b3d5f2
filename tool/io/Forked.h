// Jobs run in child processes, a few at a time, their output copied out in
// the jobs' order: how decode, info and report read several captures at
// once. The library's callback registrations and the decoder's receiver
// are the process's own, so a capture decoded in parallel gets a process,
// not a thread.
#ifndef APROTOCOL_TOOL_IO_FORKED_H
#define APROTOCOL_TOOL_IO_FORKED_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "io/Signals.h"

namespace aptool::channel {

// What one job's process left: its exit status, and the text it handed back.
struct JobEnd {
    int status = 0;
    std::string result;
};

// The machine's cores, for a -j of 0.
int Cores();

// Runs job(i, result) for i = 0 .. n-1, each in a child process, at most
// `jobs` at once. A child's standard output and error go to files of its
// own, copied to this process's, each whole, in the order of i, so that they
// are the same bytes as the jobs' run one after another in one process. A
// job returns its exit status and may leave a text in `result` for this
// process (decode's counts, report's findings). A stop signal (`signals`) goes on to the
// running children, and no job starts after it.
std::vector<JobEnd> RunForked(std::size_t n, int jobs, const std::function<int(std::size_t, std::string &)> &job,
                              const StopSignals &signals);

}  // namespace aptool::channel

#endif
