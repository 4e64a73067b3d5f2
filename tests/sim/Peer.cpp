// A raw peer for the end-to-end cases: it sends a file's bytes exactly as
// they are (no newline added, any bytes), which neither the simulator nor
// the host would ever do.
//
//   sim_peer listen ADDR FILE [HOLD]
//       accept one connection, send FILE; with HOLD, read nothing for HOLD
//       seconds, then read until the other side closes, to standard
//       output; close
//   sim_peer connect ADDR FILE [HOLD]
//       send FILE and shut down the sending side, reading nothing for HOLD
//       seconds (default 0); then read until the other side closes or stays
//       silent for 3 s; what was read goes to standard output
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/Socket.h"
#include "io/Clock.h"
#include "text/Error.h"

namespace ch = aptool::channel;

namespace {

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Listen(const ch::Address &a, const std::string &bytes, double hold) {
    ch::Listener l(a, false);
    std::vector<pollfd> fds{{l.fd(), POLLIN, 0}};
    if (poll(fds.data(), 1, 20000) != 1) return 3;
    const int fd = l.Accept();
    if (fd < 0) return 3;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 10000) != 1) return 3;
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN) return 3;
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    if (hold > 0) {
        usleep(static_cast<useconds_t>(hold * 1e6));
        char buf[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) != 1) return 3;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n == 0) break;
            if (n < 0 && errno != EAGAIN) return 3;
            if (n > 0) std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
        }
    }
    close(fd);
    return 0;
}

int Connect(const ch::Address &a, const std::string &bytes, double hold) {
    std::string why;
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        fd = ch::Connect(a, 1000, why);
        if (fd < 0) usleep(50000);
    }
    if (fd < 0) {
        std::fprintf(stderr, "sim_peer: cannot connect: %s\n", why.c_str());
        return 3;
    }
    const double start = aptool::clock::Monotonic();
    std::size_t sent = 0;
    double lastData = start;
    bool open = true;
    char buf[65536];
    while (open) {
        const double now = aptool::clock::Monotonic();
        const bool reading = now - start >= hold;
        if (reading && sent == bytes.size() && now - lastData > 3) break;
        pollfd p{fd, static_cast<short>((reading ? POLLIN : 0) | (sent < bytes.size() ? POLLOUT : 0)), 0};
        poll(&p, 1, 50);
        if (p.revents & POLLOUT) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN) break;
            if (sent == bytes.size()) shutdown(fd, SHUT_WR);  // all said; still listening
        }
        if (reading && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
                lastData = aptool::clock::Monotonic();
            } else if (n == 0 || errno != EAGAIN) {
                open = false;
            }
        }
    }
    close(fd);
    std::fprintf(stderr, "sim_peer: sent %zu of %zu bytes\n", sent, bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sim_peer listen|connect ADDR FILE [HOLD]\n");
        return 2;
    }
    try {
        const ch::Address a = ch::ParseAddress(argv[2]);
        const std::string bytes = ReadFile(argv[3]);
        const double hold = argc > 4 ? std::atof(argv[4]) : 0;
        if (std::strcmp(argv[1], "listen") == 0) return Listen(a, bytes, hold);
        return Connect(a, bytes, hold);
    } catch (const aptool::ToolError &e) {
        std::fprintf(stderr, "sim_peer: %s\n", e.what());
        return 3;
    }
}
