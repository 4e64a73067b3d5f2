// Non-blocking writes of message lines behind a queue with a bound.
#ifndef APROTOCOL_TOOL_IO_OUTQUEUE_H
#define APROTOCOL_TOOL_IO_OUTQUEUE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace aptool::channel {

inline constexpr std::size_t kDefaultMaxQueue = 1024 * 1024;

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

}  // namespace aptool::channel

#endif
