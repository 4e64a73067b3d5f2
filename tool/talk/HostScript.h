// The reference host's script: the command language a person or a file
// writes on standard input (build, send, wait, expect, sleep, quit, help),
// one command a line, run one after the other; a wait, an expect or a sleep
// holds the next command back. Waits and expects are the expect engine's
// checks (Expect.h) of what the peer sends.
#ifndef APROTOCOL_TOOL_TALK_HOSTSCRIPT_H
#define APROTOCOL_TOOL_TALK_HOSTSCRIPT_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/LineReader.h"
#include "talk/Expect.h"

namespace aptool {

// What standard output holds goes out now, in its place among the remarks
// on standard error; a reader that has gone ends the host quietly.
void FlushDeliveries();

// The host's remarks on standard error ("aprotocol host: ..."), after the
// deliveries printed before them; a failure stands out on a terminal and
// makes the exit status 1.
class HostVoice {
public:
    // `to`: where the remarks go (a fuzzer's sink; stderr for people).
    explicit HostVoice(std::FILE *to = stderr) : to_(to) {}
    void Say(const std::string &line, bool failure = false) const;
    void Fail(const std::string &line) {
        Say(line, true);
        ++failures_;
    }
    // A failure said already.
    void Count() { ++failures_; }
    int failures() const { return failures_; }
    // Where the remarks go; the helps go there too.
    std::FILE *to() const { return to_; }

private:
    std::FILE *to_;
    int failures_ = 0;
};

class HostScript {
public:
    // `id`: the identifier of a text the script built (known from the
    // builder's row), 0 for one given as it is.
    using Send = std::function<void(const std::string &text, int id)>;

    // Lines of the script up to `maxLine` bytes.
    HostScript(HostVoice &voice, std::size_t maxLine);

    // The script as it comes: what standard input gives goes in here.
    channel::LineReader &input() { return commands_; }
    // Whether `quit` has run: no further command runs or is read.
    bool Quit() const { return quit_; }

    // When the wait or sleep holding the script is over; negative: none is.
    double BlockedUntil() const { return blockedUntil_; }
    // Whether a wait or sleep holds the script at `now`; one whose time is
    // up ends there (a wait or expect fails).
    bool Blocked(double now);
    // Runs the next complete command, sending through `send`; false when
    // there is none.
    bool RunNext(const Send &send);
    // A text from the peer, once decoded and printed.
    void Received(expect::Message m);
    // The peer has gone: a wait or expect under way fails.
    void PeerLeft();
    // A signal stops the host: the wait, expect or sleep under way says so
    // (a wait or expect fails).
    void Interrupted();

    // The script ends before its end. Names, the first few one by one, the
    // commands read so far that will never run (up to a quit, which ends
    // the script as its end would); call again as more is read.
    void TakeNotRun();
    // Whether a quit was met, run or not run.
    bool QuitMet() const { return quit_ || quitNotRun_; }
    // Fails the script if it had more to run (`unknown`: standard input had
    // not ended when it stopped being read), saying `why`.
    void CutShort(const std::string &why, bool unknown);

    // The commands' names and the builders'.
    static std::vector<std::string> CommandNames();
    static std::vector<std::string> BuilderNames();
    // For the prompt's completion: the words that may follow `before` (the
    // words of the line before the one being typed).
    static std::vector<std::string> Completions(const std::vector<std::string> &before);

private:
    // A wait or expect under way, as the script names it.
    struct Running {
        std::string command;  // as the reports name it: without the time
        long line = 0;        // of standard input
        double started = 0;
        bool anyValues = true;  // a wait: any text of the identifier will do
    };

    void Command(const std::string &line, const Send &send);
    void StartCheck(const std::vector<std::string> &words);
    void CheckPassed(long line);
    void CheckFailed(const std::string &why);

    HostVoice &voice_;
    channel::LineReader commands_;
    long commandLine_ = 0;  // lines of standard input read
    bool quit_ = false;
    double blockedUntil_ = -1;
    std::optional<Running> check_;
    std::optional<std::string> sleep_;  // the sleep under way: "stdin:3: sleep 20"
    // What came since the last wait or expect ended (or since connecting),
    // and the check under way.
    expect::Engine checks_{"<peer>"};
    long notRun_ = 0, notRunNamed_ = 0;
    bool quitNotRun_ = false;
};

}  // namespace aptool

#endif
