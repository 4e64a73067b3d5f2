#include "io/Capture.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "io/Clock.h"
#include "text/Error.h"
#include "text/Escape.h"

namespace aptool::capture {

const char *DirName(Dir d) { return d == Dir::In ? "in" : "out"; }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A capture's own bytes in a reason: shown, never acted on by a terminal.
std::string Shown(std::string_view bytes) {
    std::string s;
    AppendVisible(s, bytes, Visibility{});
    return s;
}

Line Bad(std::string why) {
    Line l;
    l.kind = Line::Kind::Malformed;
    l.why = std::move(why);
    return l;
}

}  // namespace

bool Skipped(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    return first == line.size() || line[first] == '#';
}

Line Parse(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Line l;
    if (Skipped(line)) return l;
    if (line[0] != '(') {
        l.kind = Line::Kind::Untimed;
        l.text = line;
        return l;
    }
    const std::size_t close = line.find(')');
    if (close == std::string_view::npos) return Bad("a timed record without the \")\" that ends its time");
    const std::string_view clock = line.substr(1, close - 1);
    // digits, then optionally a point and 1 to 9 digits: no sign, no
    // exponent, nothing a locale could read differently
    std::size_t i = 0;
    while (i < clock.size() && IsDigit(clock[i])) ++i;
    const std::size_t whole = i;
    std::size_t decimals = 0;
    bool point = false;
    if (i < clock.size() && clock[i] == '.') {
        point = true;
        ++i;
        while (i < clock.size() && IsDigit(clock[i])) ++i, ++decimals;
    }
    if (whole == 0 || i != clock.size() || (point && decimals == 0))
        return Bad("a timed record whose time \"" + Shown(clock.substr(0, 40)) +
                   "\" is not a non-negative decimal number of seconds");
    if (decimals > kMaxDecimals)
        return Bad("a timed record whose time has " + std::to_string(decimals) + " decimals (at most " +
                   std::to_string(kMaxDecimals) + ")");
    std::string_view rest = line.substr(close + 1);
    if (rest.empty() || rest[0] != ' ') return Bad("a timed record without a blank after its time");
    rest.remove_prefix(1);
    Dir dir;
    if (rest.substr(0, 3) == "in ") {
        dir = Dir::In;
        rest.remove_prefix(3);
    } else if (rest.substr(0, 4) == "out ") {
        dir = Dir::Out;
        rest.remove_prefix(4);
    } else if (!rest.empty() && rest[0] == ' ') {
        return Bad("a timed record with more than one blank after its time");
    } else if (rest == "in" || rest == "out") {
        return Bad("a timed record without a text after its direction");
    } else {
        const std::size_t end = rest.find(' ');
        return Bad("a timed record whose direction \"" + Shown(rest.substr(0, std::min<std::size_t>(end, 16))) +
                   "\" is neither in nor out");
    }
    if (rest.empty()) return Bad("a timed record without a text after its direction");
    // The digits are checked, so strtod reads them whole; it runs on a
    // bounded copy since the view is not NUL-terminated.
    char buf[64];
    const std::size_t n = std::min(clock.size(), sizeof buf - 1);
    std::memcpy(buf, clock.data(), n);
    buf[n] = '\0';
    l.kind = Line::Kind::Timed;
    l.time = clock.size() < sizeof buf ? std::strtod(buf, nullptr) : HUGE_VAL;
    // beyond any clock: no arithmetic on it may leave the doubles' exact
    // integers or an integer type
    if (!(l.time < kTimesEnd)) return Bad("a timed record whose time is too large (after the year 9999)");
    l.clock = clock;
    l.dir = dir;
    l.text = rest;
    return l;
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(kInput, "cannot read " + path + ": " + std::strerror(errno));
    // a directory opens, and reads as nothing
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw ToolError(kInput, "cannot read " + path + ": " + std::strerror(EISDIR));
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw ToolError(kInput, "cannot read " + path);
    return s.str();
}

std::string Format(double seconds, Dir dir, std::string_view text) {
    char stamp[48];
    const int n = std::snprintf(stamp, sizeof stamp, "(%.6f) %s ", seconds < 0 ? 0.0 : seconds, DirName(dir));
    std::string s(stamp, n > 0 && static_cast<std::size_t>(n) < sizeof stamp ? static_cast<std::size_t>(n) : 0);
    s.append(text);
    s.push_back('\n');
    return s;
}

Recorder::~Recorder() { Close(); }

void Recorder::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Recorder::Open(const std::string &path) {
    // Records are appended one by one as they come, so that a recorder
    // killed at any moment leaves every record whole: no temporary file
    // renamed at the end, as a report has. A symbolic link planted at the
    // name is not followed (O_NOFOLLOW): it would truncate whatever it
    // points to.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == ELOOP)
        throw ToolError(kInput, "cannot write " + path + ": a symbolic link, which a recording does not follow");
    if (fd < 0) throw ToolError(kInput, "cannot write " + path + ": " + std::strerror(errno));
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool Recorder::WriteAll(const std::string &bytes) {
    if (fd_ < 0) return true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

bool Recorder::Record(Dir dir, std::string_view text) {
    last_ = std::max(last_, clock::Wall());
    return Record(last_, dir, text);
}

bool Recorder::Record(double seconds, Dir dir, std::string_view text) {
    return WriteAll(Format(seconds, dir, text));
}

bool Recorder::Note(Dir dir, std::string_view what) {
    last_ = std::max(last_, clock::Wall());
    // "(SECONDS) DIR \n" less its blank and newline, then ": WHAT"
    std::string s = Format(last_, dir, "");
    s.resize(s.size() >= 2 ? s.size() - 2 : 0);
    return Comment(s + ": " + std::string(what));
}

bool Recorder::Comment(std::string_view text) {
    std::string s = "# ";
    // a comment is one line whatever it quotes
    for (char c : text) s.push_back(c == '\n' || c == '\r' ? ' ' : c);
    s.push_back('\n');
    return WriteAll(s);
}

}  // namespace aptool::capture
