#include "io/LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace aptool::channel {

LineReader::LineReader(std::size_t maxLine) : buf_(maxLine + 2) {}

void LineReader::Compact() {
    if (start_ == 0) return;
    std::memmove(buf_.data(), buf_.data() + start_, used_ - start_);
    used_ -= start_;
    start_ = 0;
}

ssize_t ReadSome(int fd, void *to, std::size_t room) {
    ssize_t n;
    do {
        n = read(fd, to, room);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t LineReader::Read(int fd) {
    return Fill([fd](char *space, std::size_t room) { return ReadSome(fd, space, room); });
}

std::size_t LineReader::Feed(std::string_view bytes) {
    if (used_ + bytes.size() > buf_.size()) Compact();
    const std::size_t n = std::min(bytes.size(), buf_.size() - used_);
    std::memcpy(buf_.data() + used_, bytes.data(), n);
    used_ += n;
    return n;
}

LineReader::Got LineReader::Next(std::string &line) {
    if (skipping_) {
        const void *nl = std::memchr(buf_.data() + start_, '\n', used_ - start_);
        if (nl == nullptr) {  // still inside the long line: nothing kept
            start_ = used_ = 0;
            return Got::None;
        }
        start_ = static_cast<std::size_t>(static_cast<const char *>(nl) - buf_.data()) + 1;
        skipping_ = false;
        scanned_ = 0;
    }
    const char *from = buf_.data() + start_ + scanned_;
    const void *nl = std::memchr(from, '\n', used_ - start_ - scanned_);
    if (nl != nullptr) {
        std::size_t end = static_cast<std::size_t>(static_cast<const char *>(nl) - buf_.data());
        const std::size_t next = end + 1;
        if (end > start_ && buf_[end - 1] == '\r') --end;
        const bool tooLong = end - start_ > maxLine();  // the room for a CR LF held more
        if (!tooLong) line.assign(buf_.data() + start_, end - start_);
        start_ = next;
        scanned_ = 0;
        if (start_ == used_) start_ = used_ = 0;
        return tooLong ? Got::TooLong : Got::Line;
    }
    scanned_ = used_ - start_;
    // The CR of a CR LF does not count: a line of the limit may still end.
    const bool crLast = scanned_ > 0 && buf_[used_ - 1] == '\r';
    if (scanned_ > maxLine() + (crLast ? 1 : 0)) {
        // maxLine bytes and one more without a newline: over the limit
        skipping_ = true;
        start_ = used_ = scanned_ = 0;
        return Got::TooLong;
    }
    Compact();
    return Got::None;
}

LineReader::Got LineReader::Rest(std::string &line) {
    const bool skipping = skipping_;
    const std::size_t from = start_, to = used_;
    start_ = used_ = scanned_ = 0;
    skipping_ = false;
    if (skipping || to == from) return Got::None;  // an over-long line was reported when it began
    std::size_t end = to;
    if (buf_[end - 1] == '\r') --end;
    if (end - from > maxLine()) return Got::TooLong;
    line.assign(buf_.data() + from, end - from);
    return Got::Line;
}

}  // namespace aptool::channel
