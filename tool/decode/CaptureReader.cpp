#include "decode/CaptureReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "io/Compressed.h"
#include "io/LineReader.h"
#include "text/Error.h"

namespace aptool {

namespace {

enum class Ended { Done, Failed, Stopped };

// Everything written so far reaches the reader; a reader gone ends the
// process quietly.
void Flush() {
    if (std::fflush(stdout) != 0) channel::EndIfOutputClosed(errno);
}

// A followed file between two reads that found nothing new, as tail -F
// watches one: cut shorter, rewritten in place (changed, and no longer than
// what was read), or replaced under its name by another file.
class Watch {
public:
    enum class Change { None, FromStart, Replaced };

    Change Look(int fd, const std::string &name) {
        struct stat now {}, named {};
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (fstat(fd, &now) != 0) return Change::None;
        // removed and not yet there again: the old file is read on, as tail -F does
        if (::stat(name.c_str(), &named) == 0 && (named.st_dev != now.st_dev || named.st_ino != now.st_ino))
            return Change::Replaced;
        const bool changed = seen_ && at == at_ && (now.st_mtim.tv_sec != mtime_.tv_sec ||
                                                    now.st_mtim.tv_nsec != mtime_.tv_nsec);
        seen_ = true;
        at_ = at;
        mtime_ = now.st_mtim;
        if (at > now.st_size || (changed && now.st_size <= at)) {
            seen_ = false;
            return Change::FromStart;
        }
        return Change::None;
    }

private:
    bool seen_ = false;  // at_ and mtime_ hold what the last look found
    off_t at_ = 0;
    timespec mtime_{};
};

// Waits, until a stop signal, for a followed FILE that is not there yet;
// says so once. The file open, or -1.
int WaitFor(const std::string &name, const channel::StopSignals &signals) {
    std::fprintf(stderr, "aprotocol: %s does not exist yet; waiting for it\n", name.c_str());
    std::vector<pollfd> none;
    while (!signals.Stopped()) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        signals.Poll(none, 0.1);
    }
    return -1;
}

// Reads one input to its end (or, following it, until a stop signal): every
// line to the decoder. Live inputs (a pipe, a terminal, a followed file) get
// each output line flushed as soon as its input line is decoded; a regular
// file's output stays buffered.
Ended ReadInput(TextDecoder &d, int &fd, const std::string &name, const CaptureSources &options,
                const channel::StopSignals &signals) {
    struct stat st{};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool live = options.follow || !regular;
    channel::LineReader in(options.maxLine);
    auto source = std::make_unique<compressed::Source>(fd, name);  // gzip, xz and zstd read decompressed
    Watch watch;
    std::string fault;                    // a compressed input cut short or corrupt
    std::string text;
    long line = 0;
    std::vector<pollfd> none;
    auto take = [&](channel::LineReader::Got got) {
        ++line;
        if (got == channel::LineReader::Got::TooLong)
            d.Unread(Reason::TooLong, TooLongWhy(in.maxLine()), name, line);
        else
            d.OneLine(text.c_str(), text.size(), name, line);
    };
    for (;;) {
        if (!regular && !source->Pending()) {
            // waits here rather than in read(2), so that a stop signal ends the wait
            std::vector<pollfd> fds{{fd, POLLIN, 0}};
            signals.Poll(fds, -1);
        }
        if (signals.Stopped()) break;
        ssize_t n;
        try {
            n = source->Read(in);
        } catch (const ToolError &e) {
            fault = e.what();  // what came before it is decoded first
            break;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n < 0) {
            Flush();
            std::fprintf(stderr, "aprotocol: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
            return Ended::Failed;
        }
        if (n == 0 && !options.follow) break;
        for (channel::LineReader::Got got; (got = in.Next(text)) != channel::LineReader::Got::None;) {
            take(got);
            if (live) Flush();
        }
        if (n == 0) {
            // following: what is appended, as tail -f; a file cut shorter,
            // rewritten or replaced under its name is read from its start
            const Watch::Change change = watch.Look(fd, name);
            if (change != Watch::Change::None) {
                Flush();
                const int again = change == Watch::Change::Replaced ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC) : fd;
                if (again >= 0) {
                    std::fprintf(stderr, "aprotocol: %s: %s, reading it from its start\n", name.c_str(),
                                 change == Watch::Change::Replaced ? "replaced by a new file" : "file truncated or rewritten");
                    if (again != fd) {
                        ::close(fd);
                        fd = again;
                        source = std::make_unique<compressed::Source>(fd, name);
                        watch = Watch();
                    }
                    lseek(fd, 0, SEEK_SET);
                    // what was left of a line belonged to the old file; the lines count anew
                    in = channel::LineReader(options.maxLine);
                    line = 0;
                }
            }
            signals.Poll(none, 0.1);
            if (signals.Stopped()) break;
        }
    }
    // a last line without its newline is a line all the same
    const channel::LineReader::Got got = in.Rest(text);
    if (got != channel::LineReader::Got::None) take(got);
    Flush();
    if (!fault.empty()) {
        std::fprintf(stderr, "aprotocol: %s\n", fault.c_str());
        return Ended::Failed;
    }
    return signals.Stopped() ? Ended::Stopped : Ended::Done;
}

}  // namespace

int ReadCaptures(TextDecoder &d, const CaptureSources &options, const channel::StopSignals &signals) {
    int rc = kOk;
    std::vector<std::string> files = options.files;
    if (files.empty()) files.push_back("-");
    // a compressed file does not grow by lines: refused before anything is read
    for (const std::string &f : options.follow ? files : std::vector<std::string>{})
        if (const compressed::Format form = compressed::FileFormat(f); form != compressed::Format::Plain)
            throw ToolError(kUsage, "--follow reads a plain capture as it grows; " + f + " is " +
                                        compressed::FormatName(form) + "-compressed (decode it without --follow)");
    for (const std::string &f : files) {
        if (signals.Stopped()) break;
        const bool stdinput = f == "-";
        int fd = stdinput ? 0 : ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && options.follow) fd = WaitFor(f, signals);
        if (fd < 0 && signals.Stopped()) break;
        if (fd < 0) {
            Flush();
            std::fprintf(stderr, "aprotocol: cannot read %s: %s\n", f.c_str(), std::strerror(errno));
            rc = kInput;
            continue;
        }
        if (ReadInput(d, fd, stdinput ? "<stdin>" : f, options, signals) == Ended::Failed) rc = kInput;
        if (!stdinput) ::close(fd);
    }
    Flush();
    return rc;
}

}  // namespace aptool
