// The stream sockets of `simulate` and `host`, Unix-domain or TCP: one
// message text per line (the library's texts never hold a raw newline).
#ifndef APROTOCOL_TOOL_IO_SOCKET_H
#define APROTOCOL_TOOL_IO_SOCKET_H

#include <string>

namespace aptool::channel {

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

}  // namespace aptool::channel

#endif
