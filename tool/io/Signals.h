// Ctrl-C and SIGTERM as a request to stop, a poll(2) they interrupt without
// a race, and a closed standard output.
#ifndef APROTOCOL_TOOL_IO_SIGNALS_H
#define APROTOCOL_TOOL_IO_SIGNALS_H

#include <poll.h>
#include <signal.h>

#include <vector>

namespace aptool::channel {

// While it lives, SIGINT and SIGTERM do not kill the process: they end the
// next Poll, and Stopped() says one came. SIGPIPE is ignored (a closed
// standard output gives EPIPE instead; see EndIfOutputClosed). With
// `blockOutsidePoll` false the two stay unblocked, so that they also end a
// blocking read (EINTR) of a loop that has no Poll.
class StopSignals {
public:
    explicit StopSignals(bool blockOutsidePoll = true);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;
    bool Stopped() const;
    // The stop signal that came, 0 while none has.
    int Signal() const;
    // Ctrl-C: the command ends with its summary and kInterrupted.
    bool Interrupted() const { return Signal() == SIGINT; }
    // The exit status of a command the signal stopped, as a shell reports
    // one that it killed: 130 (kInterrupted) for Ctrl-C, 143 for SIGTERM.
    int ExitStatus() const { return 128 + Signal(); }
    // poll(2) that a stop signal interrupts without a race; `timeout` in
    // seconds, negative for none. Returns poll's result (-1/EINTR on a signal).
    int Poll(std::vector<struct pollfd> &fds, double timeout) const;

private:
    sigset_t old_;
    struct sigaction oldInt_, oldTerm_, oldPipe_;
};

// After a write to standard output that failed with `err`: when its reader
// has gone (`aprotocol decode big.log | head`), ends the process at once and
// quietly, as SIGPIPE does to a program that does not ignore it.
void EndIfOutputClosed(int err);

}  // namespace aptool::channel

#endif
