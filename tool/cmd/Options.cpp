/*
 * Holds the command-line options that several commands share, and runs a job over many captures.
 * The Add functions bind an option to the caller's variable, which must already hold its default,
 * since the help text is built from it, and must outlive parsing. EachCapture picks forked
 * processes or a plain loop, hands each saved text on in the captures' order and folds the
 * statuses into one.
 */
#include "cmd/Options.h"

#include <algorithm>
#include <string>

#include "io/Forked.h"
#include "text/Error.h"
#include "text/LogSink.h"

namespace aptool::options {

// At most 1 MiB: one text of a place list costs the library about 650 bytes
// of memory a byte, so a longer line could take a gigabyte on its own.
const CLI::Range kLineBytes(std::size_t{16}, kMaxLineBytes);
const CLI::Range kQueueBytes(std::size_t{1}, std::size_t{1024} * 1024 * 1024);
const char *const kTextForm = "Compact human-readable lines instead of JSON lines (default: JSON lines).";

void AddMaxLine(CLI::App *cmd, std::size_t &maxLine, const std::string &what) {
    cmd->add_option("--max-line", maxLine,
                    what + " (default " + std::to_string(maxLine) + ", at most " + std::to_string(kMaxLineBytes) +
                        ": a text costs the library up to about 650 bytes of memory a byte).")
        ->check(kLineBytes);
}

void AddLog(CLI::App *cmd, int &level) {
    // The two named levels are tested before the sign, so each gets its own wording whatever its
    // number.
    const std::string byDefault = level == kLibraryFailures ? "its failure lines alone"
                                  : level >= kNoLibraryLog ? "none"
                                  : level < 0 ? "its failure lines alone; from 8 up when standard output is a terminal"
                                              : "from " + std::to_string(level) + " up";
    auto *l = cmd->add_option("--log-level", level,
                              "Show the library's log lines from this level up on standard error (default: " +
                                  byDefault + "). The "
                              "library logs at 1 (a routine receipt), 2 (high-rate data), 4 (one line per place of a "
                              "search result) and 8 (failures and a few receipts).");
    // The callback writes to the same variable as --log-level, so giving both is refused instead
    // of letting one win.
    cmd->add_flag_callback(
           "-q,--quiet", [&level] { level = kNoLibraryLog; }, "Show none of the library's log lines.")
        ->excludes(l);
}

void AddJobs(CLI::App *cmd, int &jobs, const std::string &why) {
    cmd->add_option("-j,--jobs", jobs,
                    "Decode up to N captures at once, each in a process of its own, 0 for one per core; the output "
                    "is the same bytes, the captures in the order given. " + why)
        ->check(CLI::Range(0, 4096))
        ->type_name("N");
}

int EachCapture(const std::vector<std::string> &files, int jobs, const CaptureJob &one,
                const std::function<void(const std::string &)> &take) {
    const channel::StopSignals signals(false);
    if (jobs == 0) jobs = channel::Cores();
    int rc = kOk;
    // One "-" anywhere keeps the whole list in this process: with 4 jobs, `a - b` is read one
    // after another.
    if (jobs > 1 && files.size() > 1 && std::find(files.begin(), files.end(), "-") == files.end()) {
        const auto job = [&](std::size_t i, std::string &saved) {
            const channel::StopSignals stop(false);
            const int status = one(files[i], stop, saved);
            return stop.Stopped() ? stop.ExitStatus() : status;
        };
        for (const channel::JobEnd &e : channel::RunForked(files.size(), jobs, job, signals)) {
            // A job that failed or never started may leave this text empty, so `take` must accept
            // that.
            take(e.result);
            // The first failure stays, except that a stop's status replaces it: ok, failure,
            // interrupted gives interrupted.
            if (e.status != kOk && (rc == kOk || e.status >= kInterrupted)) rc = e.status;
        }
    } else {
        for (const std::string &f : files) {
            // Captures after a stop are neither read nor given to `take`.
            if (signals.Stopped()) break;
            std::string saved;
            // A failure doesn't end the loop; a later one replaces its status.
            if (const int status = one(f, signals, saved); status != kOk) rc = status;
            take(saved);
        }
    }
    return signals.Stopped() ? signals.ExitStatus() : rc;
}

}  // namespace aptool::options
