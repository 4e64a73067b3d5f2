/*
 * Keeps the waiting lines in one string and lets `sent_` mark how far the socket has taken them,
 * so a partial send only moves a cursor.
 */
#include "io/OutQueue.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace aptool::channel {

void OutQueue::Push(std::string_view text) {
    if (sent_ > 0 && sent_ == data_.size()) {
        data_.clear();
        sent_ = 0;
    }
    data_.append(text.data(), text.size());
    data_ += '\n';
}

bool OutQueue::Flush(int fd) {
    while (sent_ < data_.size()) {
        // The flags keep this call from blocking whatever the descriptor's mode, and make a closed
        // peer an EPIPE rather than a SIGPIPE.
        const ssize_t n = send(fd, data_.data() + sent_, data_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return false;
        }
        sent_ += static_cast<std::size_t>(n);
    }
    if (sent_ == data_.size()) {
        data_.clear();
        sent_ = 0;
    } else if (sent_ >= 64 * 1024 && sent_ * 2 >= data_.size()) {
        // Moving the tail down waits until at least half the string is sent, so it never moves
        // more bytes than it frees.
        data_.erase(0, sent_);
        sent_ = 0;
    }
    return true;
}

}  // namespace aptool::channel
