// aprotocol host --connect ADDR: a reference host. Commands on standard
// input are built with the library, sent and freed; every line that comes
// back goes through AProtocolParase, and each delivery prints as `decode`
// prints it. One thread, one poll loop, non-blocking writes behind a
// bounded queue: while the queue is full no further command is read.
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Channel.h"
#include "Commands.h"
#include "Error.h"
#include "LogSink.h"
#include "TextDecoder.h"

namespace aptool {

namespace ch = channel;

namespace {

constexpr std::size_t kMinCommandLine = 1024 * 1024;
constexpr double kDefaultWait = 5;
constexpr int kMaxWaitId = 99999;  // the largest identifier a wait accepts

void Say(const std::string &line) {
    std::fflush(stdout);  // keep the order of deliveries and remarks
    std::fprintf(stderr, "aprotocol host: %s\n", line.c_str());
}

// Words as a shell splits them: blanks separate; '...' is literal; "..."
// takes \" and \\; a backslash elsewhere keeps the next character.
std::vector<std::string> SplitWords(const std::string &line) {
    std::vector<std::string> words;
    std::string w;
    // Set by quotes as well as by plain characters, so '' or "" yields an empty word instead of
    // nothing.
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(w));
            w.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) throw ToolError(kInput, "a ' without its closing '");
            w.append(line, i + 1, end - i - 1);
            // Leaves i on the closing quote; the loop's ++i steps past it, and text right after it
            // joins the same word: a'b c'd is the one word "ab cd".
            i = end;
        } else if (c == '"') {
            std::size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size() && (line[j + 1] == '"' || line[j + 1] == '\\')) ++j;
                w += line[j];
            }
            if (j >= line.size()) throw ToolError(kInput, "a \" without its closing \"");
            i = j;
        } else if (c == '\\' && i + 1 < line.size()) {
            w += line[++i];
        } else {
            w += c;
        }
    }
    if (inWord) words.push_back(std::move(w));
    return words;
}

double Seconds(const std::string &text, const char *what) {
    char *end = nullptr;
    // The whole text must be a number: 1.5 passes, while 2s leaves end on the s and throws. The
    // range test is negated so that NaN, for which both comparisons are false, is refused too.
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || !(d >= 0 && d <= 86400))
        throw ToolError(kInput, std::string(what) + ": \"" + text + "\" is not a number of seconds");
    return d;
}

const char kHelp[] =
    "commands, one per line (blank lines and lines starting with # are skipped):\n"
    "  build NAME [ARGS ...]   build a message as `aprotocol build` does and send it;\n"
    "                          quote a record's JSON object as in a shell: '{\"szKeyWord\":\"...\"}'\n"
    "  send TEXT               send the rest of the line as it is\n"
    "  wait ID [SECONDS]       read no further command until a message ID has come since the\n"
    "                          last wait (or since connecting); at most SECONDS (default 5)\n"
    "  sleep SECONDS           read no further command for a while\n"
    "  quit                    as the end of the input\n";

// One run: Run connects, then Loop alternates between running commands, flushing out_ and waiting
// in poll, with FromPeer and FromStdin filling the two readers. The methods share their state
// through members without locks, as everything happens on the calling thread. waitFor_ and
// blockedUntil_ hold commands back while traffic with the peer goes on.
class HostRun {
public:
    // The peer's lines obey maxLine, but the command reader takes at least 1 MiB: with maxLine at
    // 65536, in_ gets 65536 and commands_ gets 1048576.
    explicit HostRun(const HostOptions &o)
        : options_(o), in_(o.maxLine), out_(o.maxQueue), commands_(std::max(o.maxLine, kMinCommandLine)) {}

    ~HostRun() {
        if (fd_ >= 0) close(fd_);
    }

    int Run() {
        ch::StopSignals signals;
        const ch::Address address = ch::ParseAddress(options_.connect);
        Connect(address, signals);
        Say("connected to " + address.Text());
        TextDecoder decoder(options_.text, false);
        StderrLog log(options_.logLevel);
        // Set only while Loop runs; FromPeer and Received use it without a null check.
        decoder_ = &decoder;
        Loop(signals);
        decoder_ = nullptr;
        // Reached after each normal return from Loop. Bytes left by a lost peer or a stop signal
        // count as one failure here, which is why WriteFailed adds none when the peer has closed.
        if (!out_.Empty()) {
            Say(std::to_string(out_.Size()) + " bytes were never sent");
            ++failures_;
        }
        std::fflush(stdout);
        decoder.Summary();
        if (signals.Interrupted()) return kInterrupted;
        return failures_ ? kInput : kOk;
    }

private:
    // Tries at least once. An attempt gets the time left but no less than a second, so with retry
    // 0 there is a single attempt of 1000 ms, and an attempt begun 0.2 seconds before the deadline
    // may still run past it. Between attempts it polls no descriptors for up to 50 ms, a pause
    // that a stop signal cuts short.
    void Connect(const ch::Address &a, const ch::StopSignals &signals) {
        const double until = ch::Now() + options_.retry;
        std::string why;
        for (;;) {
            const double left = until - ch::Now();
            fd_ = ch::Connect(a, static_cast<int>(std::max(1000.0, left * 1000)), why);
            if (fd_ >= 0) return;
            if (left <= 0 || signals.Stopped()) break;
            std::vector<pollfd> none;
            signals.Poll(none, std::min(0.05, left));
        }
        if (signals.Interrupted()) throw ToolError(kInterrupted, "interrupted while connecting to " + a.Text());
        throw ToolError(kInput, "cannot connect to " + a.Text() + ": " + why);
    }

    // Tells whether a sleep or wait still holds commands back, and ends an expired one as a side
    // effect. An expired wait is reported and counted as a failure; an expired sleep has waitFor_
    // 0 and ends silently. A timed-out wait also forgets the identifiers seen, just as one that
    // was met does.
    bool Blocked(double now) {
        if (blockedUntil_ < 0) return false;
        if (now < blockedUntil_) return true;
        if (waitFor_ != 0) {
            Say("stdin:" + std::to_string(waitLine_) + ": wait " + std::to_string(waitFor_) + ": nothing came");
            ++failures_;
            seen_.reset();
        }
        blockedUntil_ = -1;
        waitFor_ = 0;
        return false;
    }

    // Each round runs commands, flushes, decides whether to end, then polls. Once the input has
    // ended and all its commands are run and sent, it stays for linger seconds to take late
    // answers.
    void Loop(const ch::StopSignals &signals) {
        std::vector<pollfd> fds;
        double lingerUntil = -1;
        while (!signals.Stopped()) {
            double now = ch::Now();
            // Commands run while nothing holds them back; `pending` says
            // whether some may be waiting still.
            bool pending = false;
            for (;;) {
                if (Blocked(now) || !out_.Room()) {
                    pending = true;
                    break;
                }
                if (!NextCommand()) break;
                now = ch::Now();
            }
            if (!out_.Empty() && !out_.Flush(fd_)) {
                WriteFailed();
                return;
            }
            // Without this, a queue emptied by the flush would leave nothing asking for POLLOUT,
            // and poll could sleep while complete commands are waiting in commands_.
            if (pending && out_.Room() && !Blocked(now)) continue;  // the write made room
            if (!stdinOpen_ && !pending && out_.Empty()) {
                // The deadline is fixed once, when the run first falls idle: linger 2 at time 100
                // gives 102, and answers arriving meanwhile do not move it.
                if (lingerUntil < 0) lingerUntil = now + options_.linger;
                if (now >= lingerUntil) return;
            } else {
                lingerUntil = -1;
            }

            fds.clear();
            // The peer is polled for writing only when something is queued; a connected socket is
            // usually writable, and asking without need would make poll return at once each round.
            fds.push_back({fd_, static_cast<short>((in_.Room() ? POLLIN : 0) | (out_.Empty() ? 0 : POLLOUT)), 0});
            const bool readStdin = stdinOpen_ && !pending && commands_.Room();
            fds.push_back({STDIN_FILENO, static_cast<short>(readStdin ? POLLIN : 0), 0});
            double timeout = -1;
            // An expired deadline gives 0 rather than a negative number, which Poll takes as no
            // limit.
            if (blockedUntil_ >= 0) timeout = std::max(0.0, blockedUntil_ - now);
            if (lingerUntil >= 0 && (timeout < 0 || lingerUntil - now < timeout))
                timeout = std::max(0.0, lingerUntil - now);
            if (signals.Poll(fds, timeout) < 0) {
                if (errno == EINTR) continue;
                throw ToolError(kInput, std::string("poll: ") + std::strerror(errno));
            }
            if (fds[0].revents & POLLOUT) {
                if (!out_.Flush(fd_)) {
                    WriteFailed();
                    return;
                }
            }
            // A hangup or error is handled by reading: the read's result separates remaining bytes
            // from a close or a failure.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!FromPeer()) return;
            }
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) FromStdin();
        }
        Say("stopped by a signal");
    }

    // False when the peer has gone.
    bool FromPeer() {
        const ssize_t n = in_.Read(fd_);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // Saved because Received prints and flushes, which can change errno.
        const int err = errno;
        Received();
        if (n > 0) return true;
        if (in_.Unfinished()) {
            decoder_->Dropped(TextDecoder::Reason::Cut, "the peer closed the connection inside this line", "<peer>",
                              line_ + 1);
        }
        // A peer that closes with our texts unread resets the connection:
        // it has closed all the same (what it never read is counted below).
        const bool closed = n == 0 || err == ECONNRESET;
        Say(closed ? "the peer closed the connection" : std::string("cannot read from the peer: ") + std::strerror(err));
        // A wait cut off by the peer's leaving is a failure; a sleep is not, as it expected
        // nothing.
        if (waitFor_ != 0) {
            Say("stdin:" + std::to_string(waitLine_) + ": wait " + std::to_string(waitFor_) + ": nothing came");
            ++failures_;
        }
        if (!closed) ++failures_;
        return false;
    }

    // The queue is left as it is: Run reports what was never sent.
    void WriteFailed() {
        if (errno == EPIPE || errno == ECONNRESET) {
            Say("the peer closed the connection");
        } else {
            Say(std::string("cannot write to the peer: ") + std::strerror(errno));
            ++failures_;
        }
    }

    // Takes every complete line out of in_, so afterwards at most an unfinished one remains and
    // the reader has room again.
    void Received() {
        std::string line;
        for (;;) {
            const ch::LineReader::Got got = in_.Next(line);
            if (got == ch::LineReader::Got::None) break;
            ++line_;
            if (got == ch::LineReader::Got::TooLong) {
                decoder_->Dropped(TextDecoder::Reason::TooLong,
                                  "longer than " + std::to_string(in_.maxLine()) + " bytes (--max-line)", "<peer>",
                                  line_);
                continue;
            }
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            const TextDecoder::Result r = decoder_->OneText(line.c_str(), line.size(), "<peer>", line_);
            std::fflush(stdout);
            // The range test keeps the index inside the bitset, whose set() throws otherwise. A
            // text that was dropped still counts when its identifier could be read, so a wait may
            // end on a message no callback took.
            if (r.id > 0 && r.id <= kMaxWaitId) seen_.set(static_cast<std::size_t>(r.id));
            if (waitFor_ != 0 && r.id == waitFor_) {
                waitFor_ = 0;
                blockedUntil_ = -1;
                // Forgets what came up to the awaited message; later lines of the same batch are
                // recorded anew. With wait 5 pending and 3, 5, 7 arriving, a following wait 7 is
                // over at once, while wait 3 waits for another.
                seen_.reset();
            }
        }
    }

    void FromStdin() {
        const ssize_t n = commands_.Read(STDIN_FILENO);
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) return;
        if (n < 0) Say(std::string("cannot read standard input: ") + std::strerror(errno));
        if (commands_.Unfinished()) commands_.Feed("\n");  // a last line without its newline
        stdinOpen_ = false;
    }

    // Runs the next complete command; false when there is none.
    bool NextCommand() {
        if (quit_) return false;
        std::string line;
        const ch::LineReader::Got got = commands_.Next(line);
        if (got == ch::LineReader::Got::None) return false;
        ++commandLine_;
        const std::string where = "stdin:" + std::to_string(commandLine_) + ": ";
        if (got == ch::LineReader::Got::TooLong) {
            Say(where + "a command longer than " + std::to_string(commands_.maxLine()) + " bytes: skipped");
            ++failures_;
            return true;
        }
        // A command's ToolError is reported with its line number and the run goes on with the next
        // command; failures_ keeps it for the final result.
        try {
            Command(line);
        } catch (const ToolError &e) {
            Say(where + e.what());
            ++failures_;
        }
        return true;
    }

    void Command(const std::string &line) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') return;
        std::size_t verbEnd = line.find_first_of(" \t", first);
        if (verbEnd == std::string::npos) verbEnd = line.size();
        const std::string verb = line.substr(first, verbEnd - first);
        // Handled before SplitWords, which would eat the quotes: send {"Id":1} passes its text on
        // unchanged.
        if (verb == "send") {
            const std::size_t text = line.find_first_not_of(" \t", verbEnd);
            if (text == std::string::npos) throw ToolError(kInput, "send: the text to send is missing");
            Send(line.substr(text));
            return;
        }
        std::vector<std::string> words = SplitWords(line);
        if (verb == "build") {
            if (words.size() < 2) throw ToolError(kInput, "build: NAME is missing (help lists the commands)");
            const std::vector<std::string> rest(words.begin() + 2, words.end());
            char *text = BuildFromArgs(words[1], rest);
            if (text == nullptr) return;  // the builder's help was printed
            // Copied so that the C string is freed before Send, which may throw.
            const std::string s(text);
            std::free(text);
            Send(s);
        } else if (verb == "wait") {
            if (words.size() < 2 || words.size() > 3) throw ToolError(kInput, "wait takes ID [SECONDS]");
            char *end = nullptr;
            const long id = std::strtol(words[1].c_str(), &end, 10);
            if (end == words[1].c_str() || *end != '\0' || id <= 0 || id > kMaxWaitId)
                throw ToolError(kInput, "wait: \"" + words[1] + "\" is not a message identifier");
            const double seconds = words.size() == 3 ? Seconds(words[2], "wait") : kDefaultWait;
            if (seen_.test(static_cast<std::size_t>(id))) {  // it came already
                seen_.reset();
                return;
            }
            waitFor_ = static_cast<int>(id);
            waitLine_ = commandLine_;
            blockedUntil_ = ch::Now() + seconds;
        } else if (verb == "sleep") {
            if (words.size() != 2) throw ToolError(kInput, "sleep takes SECONDS");
            blockedUntil_ = ch::Now() + Seconds(words[1], "sleep");
        } else if (verb == "quit") {
            // Commands already read but standing behind quit are not run; Loop then drains out_
            // and lingers as at the end of the input.
            quit_ = true;
            stdinOpen_ = false;
        } else if (verb == "help") {
            std::fflush(stdout);
            std::fputs(kHelp, stderr);
        } else {
            throw ToolError(kInput, "unknown command \"" + verb + "\" (help lists the commands)");
        }
    }

    void Send(const std::string &text) {
        // A newline ends a message on the channel, so a text holding one would arrive as two
        // broken lines.
        if (text.find('\n') != std::string::npos) throw ToolError(kInput, "a text with a newline cannot be sent");
        out_.Push(text);
        Say("sent " + ch::Printable(text));
    }

    // A reference: the options must outlive the run, as they do in RunHost.
    const HostOptions &options_;
    int fd_ = -1;
    ch::LineReader in_;
    ch::OutQueue out_;
    ch::LineReader commands_;
    TextDecoder *decoder_ = nullptr;
    bool stdinOpen_ = true;
    bool quit_ = false;
    long line_ = 0;         // lines received
    long commandLine_ = 0;  // lines of standard input
    double blockedUntil_ = -1;
    int waitFor_ = 0;
    // Identifiers received since the last wait ended (or since connecting):
    // a wait for one of them is over at once, so that a script does not
    // depend on whether an answer came before or after its wait began. Only
    // those a wait can name are kept, so a peer sending endless distinct
    // identifiers costs nothing.
    std::bitset<kMaxWaitId + 1> seen_;
    long waitLine_ = 0;
    int failures_ = 0;
};

}  // namespace

int RunHost(const HostOptions &options) {
    HostRun run(options);
    return run.Run();
}

}  // namespace aptool
