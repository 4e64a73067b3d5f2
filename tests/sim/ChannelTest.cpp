// The channel of `aprotocol simulate` and `aprotocol host`: addresses, the
// bounded line reader, the output queue and the listener, on real sockets.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "io/Signals.h"
#include "io/Socket.h"
#include "io/LineReader.h"
#include "io/OutQueue.h"
#include "text/Escape.h"
#include "text/Error.h"

namespace ch = aptool::channel;
using Got = ch::LineReader::Got;

namespace {

// Everything the reader hands out for `input` fed in pieces of `piece`
// bytes: "L:text" per line, "TooLong" per over-long line.
std::vector<std::string> Lines(std::size_t maxLine, const std::string &input, std::size_t piece) {
    ch::LineReader r(maxLine);
    std::vector<std::string> events;
    std::string line;
    // One Feed can complete several lines, so Next is called until it answers None. The text in
    // line counts only when the answer is Got::Line.
    auto drain = [&] {
        for (;;) {
            const Got g = r.Next(line);
            if (g == Got::None) return;
            events.push_back(g == Got::Line ? "L:" + line : "TooLong");
        }
    };
    std::size_t pos = 0;
    while (pos < input.size()) {
        // Feed may take fewer bytes than offered. pos moves on by what it took, so the rest is
        // offered again once drain has made room; substr clips the last piece to the end of the
        // input.
        const std::size_t took = r.Feed(std::string_view(input).substr(pos, piece));
        EXPECT_LE(took, maxLine + 2) << "the reader holds one line and its CR LF at most";
        pos += took;
        drain();
        // Each round ends with a drain, so the next Feed should find room. Taking nothing while
        // Room() is true would mean the input never moves forward.
        if (took == 0 && r.Room()) ADD_FAILURE() << "room, but nothing taken";
    }
    drain();
    // Asked after the last drain, so only a tail without its newline can still count as
    // unfinished.
    if (r.Unfinished()) events.push_back("Unfinished");
    return events;
}

// One row of the splitting table. input is a std::string because one row holds a NUL byte that a C
// string would end at; want uses the event notation of Lines.
struct LineCase {
    const char *name;
    std::size_t maxLine;
    std::string input;
    std::vector<std::string> want;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// A fresh directory for one test, removed with its contents at scope end. The tests declare it
// first, so it is destroyed last, after any listener whose socket lies inside it.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array. The
        // result points into that array, hence the copy into path.
        char tmpl[] = "/tmp/aprotocol-channel-XXXXXX";
        const char *d = mkdtemp(tmpl);
        // Throwing here means the destructor never runs, so no removal is attempted for a
        // directory that was not made.
        if (d == nullptr) throw std::runtime_error("mkdtemp failed");
        path = d;
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path + "'";
        // A failed removal is only printed, since a destructor must not throw and the test's
        // verdict does not depend on it.
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
    std::string path;
};

sockaddr_un UnixAddress(const std::string &path) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // snprintf cuts at the size of sun_path and always terminates, so a longer path would name a
    // different file. The callers pass short paths under the temporary directory.
    std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
    return sa;
}

// A Unix stream socket bound to `path`, or -1.
int BoundUnixSocket(const std::string &path) {
    // bind creates the socket file and closing the descriptor does not remove it, which is how a
    // test gets a stale socket. Nobody can connect until the caller also calls listen. The caller
    // closes the returned descriptor.
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un sa = UnixAddress(path);
    if (s >= 0 && bind(s, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Turns a refusal into a number to compare: the code of the ToolError thrown, or 0 when f returns.
// Other exceptions pass through and fail the test. A Listener built inside f is already destroyed
// when this returns.
int ExitCodeOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const aptool::ToolError &e) {
        return e.code();
    }
    return 0;
}

}  // namespace

TEST(LineReader, SplitsLinesHoweverTheBytesArrive) {
    const std::vector<LineCase> cases = {
        {"two lines", 64, "a\nb\n", {"L:a", "L:b"}},
        {"CRLF endings lose the CR", 64, "a\r\nb\r\n", {"L:a", "L:b"}},
        {"a CR inside a line stays", 64, "a\rb\n", {"L:a\rb"}},
        {"an empty line is a line", 64, "\n\nx\n", {"L:", "L:", "L:x"}},
        {"a tail without newline is unfinished", 64, "a\nbc", {"L:a", "Unfinished"}},
        {"exactly the limit", 8, "12345678\nok\n", {"L:12345678", "L:ok"}},
        {"the limit and a CRLF", 8, "12345678\r\nok\n", {"L:12345678", "L:ok"}},
        {"one byte over the limit and a CRLF", 8, "123456789\r\nok\n", {"TooLong", "L:ok"}},
        {"the limit and a CR that ends nothing", 8, "12345678\rx\nok\n", {"TooLong", "L:ok"}},
        {"one byte over the limit", 8, "123456789\nok\n", {"TooLong", "L:ok"}},
        {"far over the limit, reported once", 8, Repeat('x', 10000) + "\nok\n", {"TooLong", "L:ok"}},
        {"two long lines, two reports", 8, Repeat('x', 20) + "\n" + Repeat('y', 20) + "\nz\n",
         {"TooLong", "TooLong", "L:z"}},
        {"a long line that never ends", 8, "ok\n" + Repeat('x', 100), {"L:ok", "TooLong", "Unfinished"}},
        {"bytes are kept as they are", 64, std::string("\x00\xff\xc3\xa9\n", 5), {std::string("L:\x00\xff\xc3\xa9", 6)}},
    };
    for (const LineCase &c : cases) {
        // The events must not depend on the piece size. With pieces of 1 and a limit of 8,
        // "12345678\r" is still undecided: a following LF makes it a line, a following x makes it
        // TooLong. The largest piece offers each row whole, so Feed itself has to stop at its
        // bound.
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 20}) {
            EXPECT_EQ(Lines(c.maxLine, c.input, piece), c.want) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(LineReader, HoldsBackWhenItsLinesAreNotTaken) {
    ch::LineReader r(16);
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "ab\n";
    // 60 bytes are offered and 16 + 2 = 18 are taken, which is exactly six lines of three bytes.
    // Taking one line leaves 15 held, so there is room again.
    const std::size_t took = r.Feed(lines);
    EXPECT_EQ(took, 18u) << "room for 16 bytes and a CR LF";
    EXPECT_FALSE(r.Room()) << "a full buffer of untaken lines takes nothing more";
    std::string line;
    ASSERT_EQ(r.Next(line), Got::Line);
    EXPECT_EQ(line, "ab");
    EXPECT_TRUE(r.Room());
}

TEST(LineReader, ReadsFromASocketUntilItsEnd) {
    int sv[2];
    // The test reads from sv[0] and plays the peer on sv[1]. Without SOCK_NONBLOCK the first Read
    // would wait forever instead of giving EAGAIN.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
    ch::LineReader r(64);
    errno = 0;
    EXPECT_EQ(r.Read(sv[0]), -1);
    EXPECT_EQ(errno, EAGAIN) << "nothing there yet";
    ASSERT_EQ(write(sv[1], "{\"Id\":30402,", 12), 12);
    EXPECT_EQ(r.Read(sv[0]), 12);
    std::string line;
    EXPECT_EQ(r.Next(line), Got::None) << "half a line is not a line";
    // The first nine bytes complete the line begun by the earlier write, and the rest starts
    // another. Next must join the two reads and keep the remainder back.
    ASSERT_EQ(write(sv[1], "\"Ret\":0}\n{\"Id\"", 15), 15);
    EXPECT_EQ(r.Read(sv[0]), 15);
    ASSERT_EQ(r.Next(line), Got::Line);
    EXPECT_EQ(line, "{\"Id\":30402,\"Ret\":0}");
    // Closing the writing end makes the next Read return 0, the end of the stream. The bytes
    // already held stay, and Unfinished reports them.
    close(sv[1]);
    EXPECT_EQ(r.Read(sv[0]), 0);
    EXPECT_EQ(r.Next(line), Got::None);
    EXPECT_TRUE(r.Unfinished()) << "the cut-off tail is known";
    close(sv[0]);
}

TEST(OutQueue, WritesEverythingInOrderThroughASlowPeer) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
    const int small = 4096;
    // A small send buffer keeps the kernel from swallowing the whole queue, so Flush has to stop
    // partway and resume later.
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ch::OutQueue q(100000);
    std::string expected;
    int n = 0;
    // Room is asked before a text is pushed and the text is then taken whole, so the queue may
    // pass its bound. With its newline a text here has at most 28 bytes, which is why under 40
    // over the bound is enough.
    while (q.Room()) {
        const std::string text = "{\"Id\":40402,\"IsGuide\":" + std::to_string(n++) + "}";
        q.Push(text);
        expected += text + "\n";
    }
    EXPECT_GE(q.Size(), 100000u);
    EXPECT_LT(q.Size(), 100000u + 40) << "over the bound by one text at most";
    // True means the peer is still there, not that everything was written; a full socket is no
    // failure.
    ASSERT_TRUE(q.Flush(sv[0]));
    EXPECT_FALSE(q.Empty()) << "the socket cannot take it all at once";
    std::string got;
    char buf[8192];
    // Both conditions are needed: the queue can be empty while its last bytes still sit in the
    // socket. Flushing and reading in turn in one thread works because neither end blocks.
    while (!q.Empty() || got.size() < expected.size()) {
        ASSERT_TRUE(q.Flush(sv[0]));
        const ssize_t r = read(sv[1], buf, sizeof buf);
        if (r > 0) got.append(buf, static_cast<std::size_t>(r));
        ASSERT_TRUE(r > 0 || errno == EAGAIN);
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(q.Room());
    close(sv[0]);
    close(sv[1]);
}

TEST(OutQueue, ReportsAPeerThatHasGone) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
    // With the peer closed, a plain write would raise SIGPIPE and by default end the test process.
    // Push only stores the text, so the loss first shows in Flush.
    close(sv[1]);
    ch::OutQueue q(1000);
    q.Push("{\"Id\":40402,\"IsGuide\":1}");
    errno = 0;
    EXPECT_FALSE(q.Flush(sv[0])) << "and the process is still alive: no SIGPIPE";
    EXPECT_EQ(errno, EPIPE);
    close(sv[0]);
}

TEST(Address, ReadsEveryForm) {
    // One address as typed and as it should be understood. Only the first prefix counts, so
    // "unix:tcp:x" is the path "tcp:x". The brackets of an IPv6 host are dropped from host and put
    // back by Text().
    struct Case {
        const char *text;
        ch::Address::Kind kind;
        const char *where;  // path or host
        int port;
        const char *canonical;
    };
    const Case cases[] = {
        {"unix:/tmp/nav.sock", ch::Address::Kind::Unix, "/tmp/nav.sock", 0, "unix:/tmp/nav.sock"},
        {"/tmp/nav.sock", ch::Address::Kind::Unix, "/tmp/nav.sock", 0, "unix:/tmp/nav.sock"},
        {"nav.sock", ch::Address::Kind::Unix, "nav.sock", 0, "unix:nav.sock"},
        {"./a:b.sock", ch::Address::Kind::Unix, "./a:b.sock", 0, "unix:./a:b.sock"},
        {"unix:tcp:x", ch::Address::Kind::Unix, "tcp:x", 0, "unix:tcp:x"},
        {"tcp:127.0.0.1:7000", ch::Address::Kind::Tcp, "127.0.0.1", 7000, "tcp:127.0.0.1:7000"},
        {"tcp:localhost:0", ch::Address::Kind::Tcp, "127.0.0.1", 0, "tcp:127.0.0.1:0"},
        {"tcp:[::1]:65535", ch::Address::Kind::Tcp, "::1", 65535, "tcp:[::1]:65535"},
        {"tcp:10.0.0.5:80", ch::Address::Kind::Tcp, "10.0.0.5", 80, "tcp:10.0.0.5:80"},
    };
    for (const Case &c : cases) {
        const ch::Address a = ch::ParseAddress(c.text);
        EXPECT_EQ(a.kind, c.kind) << c.text;
        EXPECT_EQ(a.kind == ch::Address::Kind::Unix ? a.path : a.host, c.where) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
        EXPECT_EQ(a.Text(), c.canonical) << c.text;
    }
}

TEST(Address, RefusesWhatNamesNoAddress) {
    // 205 bytes, more than sun_path holds, so the path is refused at parsing and not cut to
    // another name.
    const std::string tooLong = "/tmp/" + std::string(200, 'x');
    // Each text breaks one rule: 65536 is one past the last port, "80x" has a tail, "::1:80"
    // without brackets does not show where the host ends, and a host name other than localhost is
    // not accepted.
    for (const std::string &text :
         {std::string(""), std::string("unix:"), std::string("tcp:127.0.0.1"), std::string("tcp:127.0.0.1:"),
          std::string("tcp:127.0.0.1:65536"), std::string("tcp:127.0.0.1:80x"), std::string("tcp:nav.example:80"),
          std::string("tcp:::1:80"), std::string("tcp:[::1:80"), std::string("udp:127.0.0.1:80"), tooLong}) {
        EXPECT_EQ(ExitCodeOf([&] { ch::ParseAddress(text); }), aptool::kUsage) << '"' << text << '"';
    }
}

TEST(Listener, ListensOnLoopbackOnlyUnlessAllowed) {
    // These are the wildcard addresses, which would listen on every interface. With false as the
    // second argument they are refused as a usage error, before any port matters.
    EXPECT_EQ(ExitCodeOf([] { ch::Listener l(ch::ParseAddress("tcp:0.0.0.0:0"), false); }), aptool::kUsage);
    EXPECT_EQ(ExitCodeOf([] { ch::Listener l(ch::ParseAddress("tcp:[::]:0"), false); }), aptool::kUsage);

    ch::Listener l(ch::ParseAddress("tcp:127.0.0.1:0"), false);
    ASSERT_NE(l.address().port, 0) << "port 0 is replaced by the one chosen";
    std::string why;
    const int c = ch::Connect(l.address(), 2000, why);
    ASSERT_GE(c, 0) << why;
    int a = -1;
    // Accept does not wait and gives a negative value while nobody is there, so it is tried up to
    // 200 times, 5 ms apart, for about a second.
    for (int i = 0; i < 200 && a < 0; ++i) {
        a = l.Accept();
        if (a < 0) usleep(5000);
    }
    EXPECT_GE(a, 0);
    if (a >= 0) close(a);
    close(c);
}

TEST(Listener, TakesOverAStaleSocketButNotALiveOneOrAFile) {
    TempDir dir;
    const std::string path = dir.path + "/nav.sock";
    {
        // a socket file left behind by a process that died
        const int s = BoundUnixSocket(path);
        ASSERT_GE(s, 0);
        // The file stays, but nobody listens behind it, so a connection to it is refused. That is
        // the state the next listener has to take over.
        close(s);
    }
    {
        ch::Listener l(ch::ParseAddress(path), false);
        // The address is well formed but occupied, so the code is kInput and not kUsage. The
        // failed attempt must not remove the file the first listener still uses, which the
        // connection below proves.
        EXPECT_EQ(ExitCodeOf([&] { ch::Listener second(ch::ParseAddress(path), false); }), aptool::kInput)
            << "someone listens there";
        std::string why;
        const int c = ch::Connect(ch::ParseAddress("unix:" + path), 1000, why);
        EXPECT_GE(c, 0) << "the first listener is untouched: " << why;
        if (c >= 0) close(c);
    }
    struct stat st{};
    // The listener's block has ended, so its destructor has run and lstat no longer finds the
    // path.
    EXPECT_NE(lstat(path.c_str(), &st), 0) << "the listener removes its socket";

    const std::string file = dir.path + "/notes.txt";
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("keep me\n", f);
    std::fclose(f);
    EXPECT_EQ(ExitCodeOf([&] { ch::Listener l(ch::ParseAddress(file), false); }), aptool::kInput);
    EXPECT_EQ(lstat(file.c_str(), &st), 0) << "a file that is not a socket is left alone";
}

TEST(Connect, SaysWhyNobodyAnswers) {
    TempDir dir;
    std::string why;
    EXPECT_EQ(ch::Connect(ch::ParseAddress(dir.path + "/nobody.sock"), 500, why), -1);
    EXPECT_EQ(why, std::strerror(ENOENT));
}

// A listener that accepts nobody, its queue full: connecting fails at once
// and says so, and a second listener still sees a live one there, without
// hanging on it.
TEST(Connect, AListenerWithAFullQueueIsNoConnection) {
    TempDir dir;
    const std::string path = dir.path + "/busy.sock";
    const int s = BoundUnixSocket(path);
    ASSERT_GE(s, 0);
    ASSERT_EQ(listen(s, 0), 0);
    const sockaddr_un sa = UnixAddress(path);
    std::vector<int> queued;
    // Non-blocking connects fail with EAGAIN once the queue is full, where blocking ones would
    // hang. The bound of 64 ends the loop if that never happens, and the assertion after it tells
    // the two endings apart.
    for (int i = 0; i < 64; ++i) {
        const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (connect(c, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
            ASSERT_EQ(errno, EAGAIN);
            close(c);
            break;
        }
        // The descriptors stay open until the end of the test, so the queue is still full for the
        // checks below.
        queued.push_back(c);
    }
    ASSERT_LT(queued.size(), 64u) << "the queue never filled";
    std::string why;
    EXPECT_EQ(ch::Connect(ch::ParseAddress("unix:" + path), 2000, why), -1);
    EXPECT_EQ(why, "the listener takes no more connections for now (its queue is full)");
    // A full queue still means a live owner, so the path is not treated as stale and taken over.
    EXPECT_EQ(ExitCodeOf([&] { ch::Listener second(ch::ParseAddress(path), false); }), aptool::kInput);
    for (int c : queued) close(c);
    close(s);
}

// Control bytes and bytes that are not valid UTF-8 become \xNN, while whole characters pass. In
// the cut case the fourth byte falls inside a three-byte character, which is kept whole, so five
// of the eight bytes are shown before the note.
TEST(Printable, KeepsLogLinesOneLineAndShort) {
    EXPECT_EQ(aptool::Printable("{\"Id\":30402,\"Ret\":0}"), "{\"Id\":30402,\"Ret\":0}");
    EXPECT_EQ(aptool::Printable("a\nb\r\x1b[31m"), "a\\x0ab\\x0d\\x1b[31m");
    EXPECT_EQ(aptool::Printable("\xff\xc3\xa9"), "\\xff\xc3\xa9");
    // cut after 4 bytes, never inside the three bytes of a character
    EXPECT_EQ(aptool::Printable("ab\xe5\x9b\xbd\xe5\xae\xb6", 4), "ab\xe5\x9b\xbd ... (8 bytes)");
    // Without a second argument the cut comes at 200 bytes, and the note gives the full length of
    // 300.
    EXPECT_EQ(aptool::Printable(std::string(300, 'x')).size(), 200u + std::string(" ... (300 bytes)").size());
}

// Characters a terminal acts on although they are valid UTF-8: the C1
// controls (U+009B is CSI) and the bidirectional overrides and marks. Every
// escape writes them as \uXXXX; their neighbours stay as they are.
TEST(Escapes, TerminalControlsInValidUtf8) {
    // One text and what each of the three escapes makes of it. Some literals are split in two
    // because a \x escape takes every hex digit that follows, so "\x9b31" would not be the byte 9b
    // and then "31".
    struct Case {
        const char *text, *visible, *plain, *json;
    };
    const Case cases[] = {
        {"a\xc2\x9b" "31mb", "a\\u009b31mb", "a\\u009b31mb", "a\\u009b31mb"},
        {"\xe2\x80\xae" "evil", "\\u202eevil", "\\u202eevil", "\\u202eevil"},
        {"x\xe2\x81\xa6y\xe2\x80\x8f", "x\\u2066y\\u200f", "x\\u2066y\\u200f", "x\\u2066y\\u200f"},
        {"\xd8\x9c", "\\u061c", "\\u061c", "\\u061c"},
        // neighbours of the ranges, and other text, pass
        {"\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa\xe5\x9b\xbd", "\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa\xe5\x9b\xbd",
         "\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa\xe5\x9b\xbd", "\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa\xe5\x9b\xbd"},
    };
    for (const Case &c : cases) {
        // The escapes append to their output, so each case starts with empty strings.
        std::string visible, plain, json;
        aptool::AppendVisible(visible, c.text, aptool::Visibility{});
        aptool::AppendPlainText(plain, c.text, std::strlen(c.text));
        aptool::AppendJsonText(json, c.text, std::strlen(c.text));
        EXPECT_EQ(visible, c.visible) << c.text;
        EXPECT_EQ(plain, c.plain) << c.text;
        EXPECT_EQ(json, c.json) << c.text;
    }
    EXPECT_EQ(aptool::Printable("\xc2\x9d" "0;PWNED\x07"), "\\u009d0;PWNED\\x07");
}

// A timeout far beyond any clock (a replayed gap of 10^12 s, a rate of
// 1e-300) or not a number at all still reaches ppoll as a valid wait: a
// ready descriptor is seen at once instead of the poll failing.
TEST(StopSignals, PollTakesAnyTimeout) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // This byte is never read, so the pipe stays readable for all four timeouts and no round has
    // to wait.
    ASSERT_EQ(write(p[1], "x", 1), 1);
    const aptool::channel::StopSignals signals;
    for (const double timeout : {1e12, 1e300, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
        // Built anew each round so that revents starts at 0. The expected 1 is the count of ready
        // descriptors; a timeout turned into an invalid timespec would make ppoll fail with
        // EINVAL.
        std::vector<pollfd> fds{{p[0], POLLIN, 0}};
        EXPECT_EQ(signals.Poll(fds, timeout), 1) << timeout << ": " << std::strerror(errno);
    }
    close(p[0]);
    close(p[1]);
}
