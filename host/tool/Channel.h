// The channel of `simulate` and `host`: one message text per line over a
// stream socket, Unix-domain or TCP. The library's texts never hold a raw
// newline, so a newline ends a message. Both ends read through LineReader
// (bounded: a line over the limit is reported and skipped, never kept) and
// write through OutQueue (non-blocking writes behind a queue with a bound).
#ifndef APROTOCOL_TOOL_CHANNEL_H
#define APROTOCOL_TOOL_CHANNEL_H

#include <poll.h>
#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace aptool::channel {

inline constexpr std::size_t kDefaultMaxLine = 64 * 1024;
inline constexpr std::size_t kDefaultMaxQueue = 1024 * 1024;

// "unix:PATH", a bare PATH, or "tcp:HOST:PORT" with a numeric IPv4 host,
// "localhost", or an IPv6 host in brackets ("tcp:[::1]:7000").
struct Address {
    enum class Kind { Unix, Tcp } kind = Kind::Unix;
    std::string path;  // Unix
    std::string host;  // Tcp, numeric
    int port = 0;      // Tcp; 0 when listening picks a free port
    std::string Text() const;
};

// Throws ToolError (usage) for a text that names no address.
Address ParseAddress(const std::string &text);

// A listening socket, non-blocking. A Unix path that holds a socket nobody
// listens on any more is replaced; a live one, or any other file, is not.
// The path is removed again when the listener is destroyed. TCP on an
// address that is not a loopback one needs `allowRemote`.
class Listener {
public:
    Listener(const Address &a, bool allowRemote);
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    int fd() const { return fd_; }
    // The address as bound: a TCP port of 0 replaced by the chosen one.
    const Address &address() const { return bound_; }
    // A connected non-blocking socket, or -1 when none is waiting.
    int Accept() const;

private:
    int fd_ = -1;
    Address bound_;
    std::string unlinkPath_;
};

// A connected non-blocking socket; -1 with `why` set when the peer cannot
// be reached within `timeoutMs`.
int Connect(const Address &a, int timeoutMs, std::string &why);

// Lines out of a byte stream. It holds at most `maxLine` bytes of a line
// plus its newline; a longer line is reported once (TooLong) and its bytes
// are thrown away up to the next newline. A "\r" before the newline is
// removed.
class LineReader {
public:
    explicit LineReader(std::size_t maxLine);

    // Whether Read may be called: false while the buffer is full of lines
    // nobody has taken yet, which is how a slow consumer holds a fast
    // producer back.
    bool Room() const { return used_ - start_ < buf_.size(); }
    // One read(2) into the free space: >0 bytes read, 0 end of stream, -1
    // error (errno set; EAGAIN when nothing is there).
    ssize_t Read(int fd);
    // Hands over bytes as if read (for tests and other sources); returns how
    // many were taken (up to the free space).
    std::size_t Feed(std::string_view bytes);

    enum class Got { None, Line, TooLong };
    // The next complete line, or TooLong once for each line over the limit.
    Got Next(std::string &line);
    // Whether a line has begun and not ended (after the stream ended: a
    // lost tail).
    bool Unfinished() const { return skipping_ || used_ > start_; }
    // After the stream ended: the unfinished line as a line of its own (a
    // file's last line may lack its newline); None when there is none or
    // it was over the limit (reported by Next). Empties the reader.
    Got Rest(std::string &line);
    // Room for the longest line and its CR LF.
    std::size_t maxLine() const { return buf_.size() - 2; }

private:
    void Compact();

    std::vector<char> buf_;
    std::size_t start_ = 0;    // first byte not handed out
    std::size_t scanned_ = 0;  // bytes from start_ known to hold no newline
    std::size_t used_ = 0;
    bool skipping_ = false;    // inside an over-long line
};

// Texts waiting to be written. The bound is the callers' to keep: they ask
// Room() before each piece of work (one command, one request's answers, one
// line of a stream), so the queue holds at most `maxBytes` plus one piece.
class OutQueue {
public:
    explicit OutQueue(std::size_t maxBytes) : max_(maxBytes) {}
    bool Room() const { return Size() < max_; }
    bool Empty() const { return Size() == 0; }
    std::size_t Size() const { return data_.size() - sent_; }
    // Appends one line; the newline is added.
    void Push(std::string_view text);
    // Writes what the socket takes without blocking: false on an error other
    // than EAGAIN (errno set), the peer gone included.
    bool Flush(int fd);

private:
    std::size_t max_;
    std::string data_;
    std::size_t sent_ = 0;
};

// ---- the poll loop's pieces

// Seconds on the monotonic clock.
double Now();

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

// A text for a log line: C-like escapes, invalid UTF-8 as \xXX, cut at a
// character boundary after about `max` bytes with the full size added.
std::string Printable(std::string_view text, std::size_t max = 200);

}  // namespace aptool::channel

#endif
