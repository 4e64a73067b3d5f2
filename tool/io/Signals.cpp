#include "io/Signals.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "text/Clamp.h"

namespace aptool::channel {

namespace {
volatile sig_atomic_t g_stop = 0;  // the signal number
extern "C" void OnStop(int sig) { g_stop = sig; }
}  // namespace

StopSignals::StopSignals(bool blockOutsidePoll) {
    g_stop = 0;
    struct sigaction sa{};
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
    struct sigaction ign{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, &oldPipe_);
    // Blocked except inside ppoll, so a signal cannot slip in between the
    // check of the flag and the wait.
    sigset_t block;
    sigemptyset(&block);
    if (blockOutsidePoll) {
        sigaddset(&block, SIGINT);
        sigaddset(&block, SIGTERM);
    }
    sigprocmask(SIG_BLOCK, &block, &old_);
}

StopSignals::~StopSignals() {
    // Once told to stop, the process is on its way out: a second signal
    // (timeout(1) sends one to the process and one to its group) must not
    // kill it half way through its clean-up.
    if (!Stopped()) {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
    sigaction(SIGPIPE, &oldPipe_, nullptr);
}

bool StopSignals::Stopped() const { return g_stop != 0; }

int StopSignals::Signal() const { return g_stop; }

void EndIfOutputClosed(int err) {
    if (err != EPIPE) return;
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGPIPE, &dfl, nullptr);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE);
}

int StopSignals::Poll(std::vector<pollfd> &fds, double timeout) const {
    if (Stopped()) {
        errno = EINTR;
        return -1;
    }
    // A deadline however far (a replayed gap of centuries, a rate near 0)
    // waits at most this long at a time: the callers poll again with what
    // is left, and ppoll never sees a timeout it refuses.
    constexpr double kLongest = 3600;
    if (std::isnan(timeout) || timeout > kLongest) timeout = kLongest;
    timespec ts{};
    if (timeout >= 0) {
        ts.tv_sec = ClampTo<time_t>(timeout);
        ts.tv_nsec = static_cast<long>((timeout - static_cast<double>(ts.tv_sec)) * 1e9);
        if (ts.tv_nsec >= 1000000000L) ts.tv_nsec = 999999999L;
    }
    sigset_t during = old_;
    sigdelset(&during, SIGINT);
    sigdelset(&during, SIGTERM);
    return ppoll(fds.data(), fds.size(), timeout >= 0 ? &ts : nullptr, &during);
}

}  // namespace aptool::channel
