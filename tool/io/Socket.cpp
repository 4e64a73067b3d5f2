#include "io/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "text/Error.h"

namespace aptool::channel {

namespace {

constexpr std::size_t kMaxUnixPath = sizeof(sockaddr_un{}.sun_path) - 1;

[[noreturn]] void Fail(const std::string &what) { throw ToolError(kInput, what + ": " + std::strerror(errno)); }

sockaddr_un UnixAddress(const std::string &path) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.data(), path.size());  // length checked when parsed
    return sa;
}

// The numeric socket addresses of a TCP address; freeaddrinfo by the caller.
addrinfo *Resolve(const Address &a, bool passive) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo *res = nullptr;
    const std::string port = std::to_string(a.port);
    const int rc = getaddrinfo(a.host.c_str(), port.c_str(), &hints, &res);
    if (rc != 0 || res == nullptr)
        throw ToolError(kInput, "cannot use " + a.Text() + ": " + gai_strerror(rc));
    return res;
}

bool LoopbackSockaddr(const sockaddr *sa) {
    if (sa->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(sa);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (sa->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(sa);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
        return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// Waits until a non-blocking connect has finished; 0 or an errno value.
int FinishConnect(int fd, int timeoutMs) {
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
        rc = poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return ETIMEDOUT;
    if (rc < 0) return errno;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

}  // namespace

std::string Address::Text() const {
    if (kind == Kind::Unix) return "unix:" + path;
    const bool v6 = host.find(':') != std::string::npos;
    return "tcp:" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

Address ParseAddress(const std::string &text) {
    auto bad = [&](const std::string &why) -> Address {
        throw ToolError(kUsage, "address \"" + text + "\": " + why +
                                    " (unix:PATH, a PATH, or tcp:HOST:PORT on a numeric address)");
    };
    Address a;
    std::string rest;
    const std::size_t colon = text.find(':');
    std::string scheme = colon == std::string::npos ? "" : text.substr(0, colon);
    bool word = !scheme.empty();
    for (char c : scheme) word = word && std::isalpha(static_cast<unsigned char>(c));
    if (!word) scheme.clear();
    if (scheme.empty() || scheme == "unix") {
        a.kind = Address::Kind::Unix;
        a.path = scheme.empty() ? text : text.substr(colon + 1);
        if (a.path.empty()) return bad("no socket path");
        if (a.path.size() > kMaxUnixPath)
            return bad("a socket path has at most " + std::to_string(kMaxUnixPath) + " bytes");
        if (a.path.find('\0') != std::string::npos) return bad("a NUL byte in the path");
        return a;
    }
    if (scheme != "tcp") return bad("unknown kind \"" + scheme + "\"");
    a.kind = Address::Kind::Tcp;
    rest = text.substr(colon + 1);
    std::string port;
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return bad("an IPv6 host is written [HOST]:PORT");
        a.host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        const std::size_t last = rest.rfind(':');
        if (last == std::string::npos) return bad("no port");
        a.host = rest.substr(0, last);
        port = rest.substr(last + 1);
        if (a.host.find(':') != std::string::npos) return bad("an IPv6 host is written [HOST]:PORT");
    }
    if (a.host == "localhost") a.host = "127.0.0.1";
    in6_addr buf6;
    in_addr buf4;
    if (inet_pton(AF_INET, a.host.c_str(), &buf4) != 1 && inet_pton(AF_INET6, a.host.c_str(), &buf6) != 1)
        return bad("\"" + a.host + "\" is not a numeric address");
    if (port.empty() || port.size() > 5) return bad("the port is a number from 0 to 65535");
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return bad("the port is a number from 0 to 65535");
    a.port = std::stoi(port);
    if (a.port > 65535) return bad("the port is a number from 0 to 65535");
    return a;
}

Listener::Listener(const Address &a, bool allowRemote) : bound_(a) {
    if (a.kind == Address::Kind::Unix) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) Fail("socket");
        const sockaddr_un sa = UnixAddress(a.path);
        if (bind(fd_, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
            const int bindErr = errno;
            struct stat st{};
            if (bindErr != EADDRINUSE || lstat(a.path.c_str(), &st) != 0) {
                close(fd_);
                errno = bindErr;
                Fail("cannot listen on " + a.Text());
            }
            if (!S_ISSOCK(st.st_mode)) {
                close(fd_);
                throw ToolError(kInput, "cannot listen on " + a.Text() + ": the path exists and is not a socket");
            }
            // A socket file: stale if nobody accepts on it any more. The probe
            // does not block: a listener whose queue is full (EAGAIN) is live.
            const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const bool live = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0;
            const int probeErr = errno;
            if (probe >= 0) close(probe);
            if (live || probeErr != ECONNREFUSED) {
                close(fd_);
                throw ToolError(kInput, "cannot listen on " + a.Text() + ": another process listens there");
            }
            if (unlink(a.path.c_str()) != 0 ||
                bind(fd_, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
                const int e = errno;
                close(fd_);
                errno = e;
                Fail("cannot listen on " + a.Text());
            }
        }
        unlinkPath_ = a.path;
    } else {
        addrinfo *res = Resolve(a, true);
        for (addrinfo *r = res; r; r = r->ai_next) {
            if (!allowRemote && !LoopbackSockaddr(r->ai_addr)) {
                freeaddrinfo(res);
                throw ToolError(kUsage, "will not listen on " + a.Text() +
                                            ": not a loopback address (--allow-remote listens there anyway)");
            }
        }
        fd_ = socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        if (fd_ < 0 || setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
            bind(fd_, res->ai_addr, res->ai_addrlen) != 0) {
            const int e = errno;
            if (fd_ >= 0) close(fd_);
            freeaddrinfo(res);
            errno = e;
            Fail("cannot listen on " + a.Text());
        }
        freeaddrinfo(res);
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        if (getsockname(fd_, reinterpret_cast<sockaddr *>(&ss), &len) == 0)
            bound_.port = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port
                                                         : reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    }
    if (listen(fd_, 16) != 0) {
        const int e = errno;
        close(fd_);
        if (!unlinkPath_.empty()) unlink(unlinkPath_.c_str());
        errno = e;
        Fail("cannot listen on " + a.Text());
    }
}

Listener::~Listener() {
    if (fd_ >= 0) close(fd_);
    if (!unlinkPath_.empty()) unlink(unlinkPath_.c_str());
}

int Listener::Accept() const {
    int fd;
    do {
        fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int Connect(const Address &a, int timeoutMs, std::string &why) {
    int fd = -1;
    int err = 0;
    if (a.kind == Address::Kind::Unix) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_un sa = UnixAddress(a.path);
        // A Unix socket connects at once or not at all: EAGAIN is a listener
        // whose queue is full, not a connection under way.
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
            err = errno == EINPROGRESS ? FinishConnect(fd, timeoutMs) : errno;
        else if (fd < 0)
            err = errno;
        if (err == EAGAIN) {
            close(fd);
            why = "the listener takes no more connections for now (its queue is full)";
            return -1;
        }
    } else {
        addrinfo *res = nullptr;
        try {
            res = Resolve(a, false);
        } catch (const ToolError &e) {
            why = e.what();
            return -1;
        }
        fd = socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, res->ai_addr, res->ai_addrlen) != 0)
            err = errno == EINPROGRESS ? FinishConnect(fd, timeoutMs) : errno;
        else if (fd < 0)
            err = errno;
        freeaddrinfo(res);
    }
    if (err != 0) {
        if (fd >= 0) close(fd);
        why = std::strerror(err);
        return -1;
    }
    return fd;
}

}  // namespace aptool::channel
