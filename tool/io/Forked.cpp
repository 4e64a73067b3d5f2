/*
 * Forks one process per job, keeps at most `jobs` of them running and hands on what each wrote in
 * index order. The parent makes three temporary files before each fork; the child fills them
 * through the descriptors it inherits and exits, and the parent reads them back once it has reaped
 * it. One loop in RunForked starts jobs, forwards a stop signal, copies out what is finished at
 * the front, then waits. Two cursors drive it: `next` is the first job not started, `copied` the
 * first whose output is not yet handed on, so `copied` never passes `next`.
 */
#include "io/Forked.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>

#include "text/Colour.h"
#include "text/Error.h"

namespace aptool::channel {

namespace {

// The parent's record of one job. A null files[0] means the job was never started; its status then
// stays 0.
struct Child {
    pid_t pid = -1;
    std::FILE *files[3] = {};  // standard output, standard error, result
    bool done = false;
    int status = 0;
};

// All of `from`, from its start, to `fd`; a reader of standard output gone
// ends the process, as for any output.
void CopyOut(std::FILE *from, int fd, std::string *into = nullptr) {
    const int in = fileno(from);
    // The child shares this file offset, so its writes have left it at the end; without the rewind
    // the first read would give 0 bytes.
    lseek(in, 0, SEEK_SET);
    char buf[1 << 16];
    for (ssize_t n; (n = read(in, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (into) {
            into->append(buf, static_cast<std::size_t>(n));
            continue;
        }
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = write(fd, buf + off, static_cast<std::size_t>(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                EndIfOutputClosed(errno);
                return;
            }
            off += w;
        }
    }
}

// Leaves by _exit on its normal path, so the child neither returns into the parent's loop nor runs
// the exit handlers it inherited.
[[noreturn]] void RunChild(Child &c, std::size_t i, const std::function<int(std::size_t, std::string &)> &job) {
    dup2(fileno(c.files[0]), STDOUT_FILENO);
    dup2(fileno(c.files[1]), STDERR_FILENO);
    int status = kOk;
    std::string result;
    try {
        status = job(i, result);
    } catch (const ToolError &e) {
        std::fprintf(stderr, "%s\n", Painted(stderr, Paint::Failure, std::string("aprotocol: ") + e.what()).c_str());
        status = e.code();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", Painted(stderr, Paint::Failure, std::string("aprotocol: ") + e.what()).c_str());
        status = kInput;
    }
    // _exit does not flush stdio, so whatever is still buffered has to be written out here.
    std::fflush(stdout);
    std::fflush(stderr);
    std::fwrite(result.data(), 1, result.size(), c.files[2]);
    std::fflush(c.files[2]);
    _exit(status);
}

}  // namespace

// sysconf gives -1 when the number is not known, which counts as one core.
int Cores() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::vector<JobEnd> RunForked(std::size_t n, int jobs, const std::function<int(std::size_t, std::string &)> &job,
                              const StopSignals &signals) {
    // whether a stream is a terminal is asked once; asked here, the children
    // colour as this process would, though their streams are files
    Coloured(stdout);
    Coloured(stderr);
    // Text still buffered at a fork would be copied into the child and come out again with its
    // output. CopyOut also writes past stdio, so earlier text has to go first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<Child> children(n);
    std::vector<JobEnd> ends(n);
    std::size_t next = 0, copied = 0;
    int running = 0;
    bool forwarded = false;
    while (copied < n) {
        while (running < jobs && next < n && !signals.Stopped()) {
            Child &c = children[next];
            for (std::FILE *&f : c.files)
                if (!(f = std::tmpfile())) throw ToolError(kInput, "cannot make a temporary file for -j");
            c.pid = fork();
            if (c.pid < 0) throw ToolError(kInput, "cannot start a process for -j");
            if (c.pid == 0) RunChild(c, next, job);
            ++running;
            ++next;
        }
        if (signals.Stopped() && !forwarded) {
            forwarded = true;
            // Skipping the reaped children matters: their pids may already belong to other
            // processes.
            for (std::size_t i = copied; i < next; ++i)
                if (!children[i].done) kill(children[i].pid, signals.Signal());
        }
        // the jobs never started count as done, with nothing to say
        if (signals.Stopped() && running == 0) {
            for (std::size_t i = next; i < n; ++i) children[i].done = true;
            next = n;
        }
        // Stops at the first job still running: when job 1 ends before job 0 its files wait, and
        // both are copied once job 0 is done.
        for (; copied < n && children[copied].done; ++copied) {
            Child &c = children[copied];
            ends[copied].status = c.status;
            if (c.files[0]) {
                CopyOut(c.files[0], STDOUT_FILENO);
                CopyOut(c.files[1], STDERR_FILENO);
                CopyOut(c.files[2], -1, &ends[copied].result);
                for (std::FILE *f : c.files) std::fclose(f);
            }
        }
        if (running == 0) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) continue;  // EINTR: a stop signal, forwarded above
        for (Child &c : children)
            if (c.pid == pid && !c.done) {
                c.done = true;
                // A child killed by a signal gets the shell's number for it: SIGINT, 2, gives 130.
                c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                --running;
            }
    }
    return ends;
}

}  // namespace aptool::channel
