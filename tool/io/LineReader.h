// Lines out of a byte stream, bounded: a line over the limit is reported
// and skipped, never kept.
#ifndef APROTOCOL_TOOL_IO_LINEREADER_H
#define APROTOCOL_TOOL_IO_LINEREADER_H

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace aptool::channel {

inline constexpr std::size_t kDefaultMaxLine = 64 * 1024;

// One read(2), again when a signal interrupted it.
ssize_t ReadSome(int fd, void *to, std::size_t room);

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
    // The same with another source of bytes: `from(space, room)` puts up to
    // `room` bytes at `space` and returns as read(2) does.
    template <class From>
    ssize_t Fill(From from) {
        if (used_ == buf_.size()) Compact();
        if (used_ == buf_.size()) {
            errno = ENOBUFS;
            return -1;
        }
        const ssize_t n = from(buf_.data() + used_, buf_.size() - used_);
        if (n > 0) used_ += static_cast<std::size_t>(n);
        return n;
    }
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

}  // namespace aptool::channel

#endif
