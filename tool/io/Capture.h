// The lines of a capture. A line is blank, a # comment, an untimed inbound
// text (the first captures had nothing else), or a timed record
//
//   (1716013788.123456) in {"Id":30900,"HeartBeat":1}
//   (1716013788.200001) out {"Id":40402,"IsGuide":1}
//
// seconds (non-negative, up to 9 decimals), the direction as the head unit
// sees it (in: given to AProtocolParase; out: made by a builder), and the
// raw text to the end of the line, one blank between the parts. A line that
// starts with "(" and is not such a record is Malformed, with the reason.
#ifndef APROTOCOL_TOOL_CAPTURE_H
#define APROTOCOL_TOOL_CAPTURE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace aptool::capture {

enum class Dir { In, Out };
const char *DirName(Dir d);  // "in", "out"

inline constexpr int kMaxDecimals = 9;
// Every time of a record is before this: the start of the year 10000, UTC.
inline constexpr double kTimesEnd = 253402300800;

struct Line {
    enum class Kind { Skip, Untimed, Timed, Malformed } kind = Kind::Skip;
    double time = 0;         // Timed: the seconds
    std::string_view clock;  // Timed: the seconds as written
    Dir dir = Dir::In;       // Untimed lines are inbound
    std::string_view text;   // Untimed, Timed: the text (a view into the line)
    std::string why;         // Malformed: what is wrong, for people
};

// One line without its newline; a CR before it, if left, is not part of the
// text. Never throws.
Line Parse(std::string_view line);

// Whether a line (without its CR) is one to skip: blank, or a comment (#
// after blanks). Scenarios skip the same lines as captures.
bool Skipped(std::string_view line);

// f(line, number) for each line of `text`, without its newline, numbered
// from 1; a last line without a newline too.
template <class F>
void ForEachLine(std::string_view text, F f) {
    long number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(pos, end - pos), ++number);
        pos = end + 1;
    }
}

// The whole of a file; throws ToolError (input) naming it when it cannot.
std::string ReadFile(const std::string &path);

// One record, newline included: "(SECONDS) DIR TEXT\n", seconds with 6
// decimals as the recorders write them.
std::string Format(double seconds, Dir dir, std::string_view text);

// Appends records to a file, each with one write(2) as it comes, so that a
// recorder killed at any moment leaves every record before it whole.
class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // Creates or truncates PATH, never through a symbolic link; throws
    // ToolError (input) when it cannot.
    void Open(const std::string &path);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // A record stamped now, or at the last stamp if the clock went back
    // since, so that a recording's times never decrease. False (and errno
    // set) when the write failed.
    bool Record(Dir dir, std::string_view text);
    bool Record(double seconds, Dir dir, std::string_view text);
    // "# TEXT\n": what a record cannot carry (a line cut or over the limit).
    bool Comment(std::string_view text);
    // "# (SECONDS) DIR: WHAT\n", stamped as Record stamps: what happened to a
    // line that no record carries (one over the limit, an empty one).
    bool Note(Dir dir, std::string_view what);

private:
    bool WriteAll(const std::string &bytes);
    int fd_ = -1;
    double last_ = 0;
};

}  // namespace aptool::capture

#endif
