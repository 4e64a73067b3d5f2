#include "talk/HostLoop.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "decode/Reasons.h"
#include "io/Clock.h"
#include "io/Signals.h"
#include "io/Socket.h"
#include "talk/LineEditor.h"
#include "text/Clamp.h"
#include "text/Error.h"
#include "text/Escape.h"
#include "text/Json.h"
#include "text/LogSink.h"

namespace aptool {

namespace ch = channel;

namespace {

// How long the rest of the script is read to name what never ran once the
// peer has gone.
constexpr double kDrainSeconds = 1;

}  // namespace

HostLoop::HostLoop(const HostSettings &s, const DecodeFilter &filter, HostVoice &voice, HostScript &script)
    : settings_(s), filter_(filter), voice_(voice), script_(script), in_(s.maxLine), out_(s.maxQueue) {}

HostLoop::~HostLoop() {
    if (fd_ >= 0) close(fd_);
}

bool HostLoop::Connect(const ch::Address &a, const ch::StopSignals &signals) {
    if (!settings_.record.empty()) record_.Open(settings_.record);
    std::string why;
    const double until = clock::Monotonic() + settings_.retry;
    for (;;) {
        const double left = until - clock::Monotonic();
        fd_ = ch::Connect(a, ClampTo<int>(std::max(1000.0, left * 1000)), why);
        if (fd_ >= 0) break;
        if (left <= 0 || signals.Stopped()) {
            if (signals.Interrupted()) throw ToolError(kInterrupted, "interrupted while connecting to " + a.Text());
            voice_.Say("cannot connect to " + a.Text() + ": " + why, true);
            NotRun("there is no connection", signals);
            return false;
        }
        std::vector<pollfd> none;
        signals.Poll(none, std::min(0.05, left));
    }
    Recorded(record_.Comment("aprotocol host, connected to " + a.Text() +
                             ": in is what the peer sent, out what this host sent"));
    voice_.Say("connected to " + a.Text());
    return true;
}

void HostLoop::Run(TextDecoder &decoder, StderrLog &log, const ch::StopSignals &signals) {
    decoder.Listen([this](const DecodedLine &l) { Delivered(l); });
    log_ = &log;
    decoder_ = &decoder;
    // a person at a terminal gets a prompt, line editing and completion
    if (LineEditor::Wanted())
        editor_ = std::make_unique<LineEditor>("aprotocol> ", &HostScript::Completions, LineEditor::DefaultHistoryFile());
    Loop(signals);
    editor_.reset();
    decoder_ = nullptr;
    log_ = nullptr;
    if (!out_.Empty()) voice_.Fail(std::to_string(out_.Size()) + " bytes were never sent");
}

void HostLoop::Summary() const {
    if (filter_.Active()) {
        // the decoder's summary counts what came; this, what went
        std::string by;
        if (!filter_.out) by = " (--dir in)";
        else if (sentHidden_) by = " (--id " + filter_.ids.Describe() + ")";
        voice_.Say(std::to_string(sent_) + " text" + (sent_ == 1 ? "" : "s") + " sent, " + std::to_string(sentHidden_) +
                   " not shown" + by);
    }
    if (hiddenLogLines_ != 0)
        voice_.Say(std::to_string(hiddenLogLines_) + " library log line" + (hiddenLogLines_ == 1 ? "" : "s") +
                   " of identifiers in --hide not shown");
}

void HostLoop::Loop(const ch::StopSignals &signals) {
    const HostScript::Send send = [this](const std::string &t, int id) { Send(t, id); };
    std::vector<pollfd> fds;
    double lingerUntil = -1;
    while (!signals.Stopped()) {
        double now = clock::Monotonic();
        const double blockedUntil = script_.BlockedUntil();
        // a wait or sleep that is over may say so: not onto the line being typed
        if (editor_ && blockedUntil >= 0 && now >= blockedUntil) editor_->Hide();
        // Commands run while nothing holds them back; `pending` says
        // whether some may be waiting still.
        bool pending = false;
        for (;;) {
            if (script_.Blocked(now) || !out_.Room()) {
                pending = true;
                break;
            }
            if (!script_.RunNext(send)) break;
            now = clock::Monotonic();
        }
        if (!out_.Empty() && !out_.Flush(fd_)) {
            WriteFailed(signals);
            return;
        }
        if (pending && out_.Room() && !script_.Blocked(now)) continue;  // the write made room
        if (!Reading() && !pending && out_.Empty()) {
            if (lingerUntil < 0) lingerUntil = now + settings_.linger;
            if (now >= lingerUntil) return;
        } else {
            lingerUntil = -1;
        }

        fds.clear();
        fds.push_back({fd_, static_cast<short>((in_.Room() ? POLLIN : 0) | (out_.Empty() ? 0 : POLLOUT)), 0});
        // at the prompt keys are read (and the line edited) even while
        // a command waits: only the next command waits
        const bool readStdin = Reading() && (!pending || editor_) && script_.input().Room();
        // not polled at all while not read: a closed pipe's POLLHUP
        // would come whether asked for or not
        fds.push_back({readStdin ? STDIN_FILENO : -1, POLLIN, 0});
        double timeout = -1;
        if (script_.BlockedUntil() >= 0) timeout = std::max(0.0, script_.BlockedUntil() - now);
        if (lingerUntil >= 0 && (timeout < 0 || lingerUntil - now < timeout))
            timeout = std::max(0.0, lingerUntil - now);
        if (editor_) editor_->Show();
        if (signals.Poll(fds, timeout) < 0) {
            if (errno == EINTR) continue;
            throw ToolError(kInput, std::string("poll: ") + std::strerror(errno));
        }
        // the line being typed leaves the screen while anything but its
        // own keys may print
        if (editor_ && (fds[0].revents != 0 || fds[1].revents == 0)) editor_->Hide();
        if (fds[0].revents & POLLOUT) {
            if (!out_.Flush(fd_)) {
                WriteFailed(signals);
                return;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!FromPeer(signals)) return;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) FromStdin();
    }
    if (editor_) editor_->Hide();
    voice_.Say("stopped by a signal");
    script_.Interrupted();
    NotRun("stopped by a signal", signals);
}

// False when the peer has gone.
bool HostLoop::FromPeer(const ch::StopSignals &signals) {
    const ssize_t n = in_.Read(fd_);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    const int err = errno;
    Received();
    if (n > 0) return true;
    if (in_.Unfinished()) {
        decoder_->Dropped(TextDecoder::Reason::Cut, "the peer closed the connection inside this line", "<peer>",
                          line_ + 1);
        // recorded as far as it came
        Recorded(record_.Note(capture::Dir::In, "the connection ended inside the next line"));
        std::string cut;
        if (in_.Rest(cut) == ch::LineReader::Got::Line) Recorded(record_.Record(capture::Dir::In, cut));
    }
    // A peer that closes with our texts unread resets the connection:
    // it has closed all the same (what it never read is counted below).
    const bool closed = n == 0 || err == ECONNRESET;
    voice_.Say(closed ? std::string("the peer closed the connection")
                      : std::string("cannot read from the peer: ") + std::strerror(err));
    script_.PeerLeft();
    if (!closed) voice_.Count();
    NotRun("the peer left", signals);
    return false;
}

// The queue is left as it is: Run reports what was never sent.
void HostLoop::WriteFailed(const ch::StopSignals &signals) {
    if (editor_) {  // off the line being typed; the write's errno kept
        const int err = errno;
        editor_->Hide();
        errno = err;
    }
    if (errno == EPIPE || errno == ECONNRESET) {
        voice_.Say("the peer closed the connection");
    } else {
        voice_.Fail(std::string("cannot write to the peer: ") + std::strerror(errno));
    }
    script_.PeerLeft();
    NotRun("the peer left", signals);
}

// The script ends before its end: the commands that never ran are named,
// those read already and what standard input still holds (read for a
// moment, unless it is a terminal; after a signal only what is there
// already), and the script fails if there are any.
void HostLoop::NotRun(const std::string &why, const ch::StopSignals &signals) {
    script_.TakeNotRun();
    bool unknown = false;  // standard input had more than could be read in time
    if (Reading() && !script_.QuitMet() && !isatty(STDIN_FILENO)) {
        const bool stopped = signals.Stopped();  // whoever sent it wants the host gone now
        const double until = clock::Monotonic() + kDrainSeconds;
        while (Reading() && !script_.QuitMet()) {
            const double left = until - clock::Monotonic();
            std::vector<pollfd> fds{{STDIN_FILENO, static_cast<short>(script_.input().Room() ? POLLIN : 0), 0}};
            if (stopped ? ::poll(fds.data(), 1, 0) <= 0 : left <= 0 || signals.Poll(fds, left) <= 0) {
                unknown = !stopped;
                break;
            }
            FromStdin();
            script_.TakeNotRun();
        }
    }
    script_.CutShort(why, unknown);
}

void HostLoop::Received() {
    std::string line;
    for (;;) {
        const ch::LineReader::Got got = in_.Next(line);
        if (got == ch::LineReader::Got::None) break;
        ++line_;
        if (got == ch::LineReader::Got::TooLong) {
            const std::string why = TooLongWhy(in_.maxLine());
            decoder_->Dropped(TextDecoder::Reason::TooLong, why, "<peer>", line_);
            Recorded(record_.Note(capture::Dir::In, "a line " + why + ", not kept"));
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            Recorded(record_.Note(capture::Dir::In, line.empty() ? "an empty line" : "a line of blanks"));
            continue;
        }
        Recorded(record_.Record(capture::Dir::In, line));
        // a hidden stream's log lines would flood the screen as its
        // deliveries would
        const bool hiding = !filter_.hidden.Empty();
        if (hiding) log_->Hold();
        delivered_.reset();
        const TextDecoder::Result r = decoder_->OneText(line.c_str(), line.size(), "<peer>", line_);
        if (hiding) hiddenLogLines_ += log_->Release(!filter_.hidden.Contains(r.id));
        FlushDeliveries();
        // a wait is over with the text, whether or not a callback took it
        script_.Received({line_, r.id, std::move(delivered_)});
    }
}

void HostLoop::Delivered(const DecodedLine &l) {
    // a check may come after the line is gone: it keeps its own copy of the
    // values, the first delivery's (the library decodes a text once)
    if (l.kind == DecodedLine::Kind::Delivered && !l.deliveries.empty())
        delivered_ = l.deliveries.front().values.Json();
}

void HostLoop::FromStdin() {
    if (!Reading()) return;
    if (editor_) {
        std::vector<std::string> lines;
        stdinOpen_ = editor_->Read(lines);
        for (const std::string &l : lines) script_.input().Feed(l + "\n");
        return;
    }
    ch::LineReader &commands = script_.input();
    const ssize_t n = commands.Read(STDIN_FILENO);
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) return;
    if (n < 0) voice_.Say(std::string("cannot read standard input: ") + std::strerror(errno));
    if (commands.Unfinished()) commands.Feed("\n");  // a last line without its newline
    stdinOpen_ = false;
}

void HostLoop::Send(const std::string &text, int id) {
    if (text.find('\n') != std::string::npos) throw ToolError(kInput, "a text with a newline cannot be sent");
    out_.Push(text);
    ++sent_;
    if (ShowsSent(text, id))
        voice_.Say("sent " + Printable(text));
    else
        ++sentHidden_;
    Recorded(record_.Record(capture::Dir::Out, text));
}

bool HostLoop::ShowsSent(const std::string &text, int id) const {
    if (!filter_.out) return false;
    if (filter_.ids.Empty()) return true;
    if (id != 0) return filter_.Shows(capture::Dir::Out, id);
    std::string why;
    const JsonPtr v = ParseWhole(text, why);
    return IntegerId(v.get(), &id) && filter_.Shows(capture::Dir::Out, id);
}

// A recording that cannot be written stops, says so once, and makes the
// exit status 1.
void HostLoop::Recorded(bool ok) {
    if (ok || !record_.IsOpen()) return;
    voice_.Say("recording to " + settings_.record + " stopped: " + std::strerror(errno), true);
    record_.Close();
    voice_.Count();
}

}  // namespace aptool
