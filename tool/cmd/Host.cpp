// aprotocol host --connect ADDR: a reference host. Commands on standard
// input are built with the library, sent and freed; every line that comes
// back goes through AProtocolParase, and each delivery prints as `decode`
// prints it. One thread, one poll loop, non-blocking writes behind a
// bounded queue: while the queue is full no further command is read.
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bind/Builders.h"
#include "cmd/Commands.h"
#include "decode/TextDecoder.h"
#include "io/Capture.h"
#include "io/Clock.h"
#include "io/LineReader.h"
#include "io/OutQueue.h"
#include "io/Signals.h"
#include "io/Socket.h"
#include "talk/LineEditor.h"
#include "text/Colour.h"
#include "text/Error.h"
#include "text/Escape.h"
#include "text/IdList.h"
#include "text/Json.h"
#include "text/LogSink.h"
#include "text/OutputLine.h"

namespace aptool {

namespace ch = channel;

namespace {

constexpr std::size_t kMinCommandLine = 1024 * 1024;
constexpr double kDefaultWait = 5;
constexpr int kMaxWaitId = 99999;  // the largest identifier a wait accepts
// Deliveries kept for an expect that begins after they came: the latest
// ones, at most this many and this many bytes of values.
constexpr std::size_t kMaxRecent = 64;
constexpr std::size_t kMaxRecentBytes = 1024 * 1024;
// texts whose order a wait keeps: minutes of a drive at a real link's rates
constexpr std::size_t kMaxArrivals = 16384;
// Of an expect that fails: the closest deliveries shown, and the other
// identifiers named, at most.
constexpr std::size_t kMaxMisses = 3;
constexpr std::size_t kMaxOtherIds = 12;
// Commands not run, named one by one, at most; and how long the rest of
// the script is read to name them once the peer has gone.
constexpr long kMaxNotRun = 10;
constexpr double kDrainSeconds = 1;

// What standard output holds goes out now, in its place among the remarks
// on standard error; a reader that has gone ends the host quietly.
void FlushDeliveries() {
    if (std::fflush(stdout) != 0) ch::EndIfOutputClosed(errno);
}

void Say(const std::string &line, bool failure = false) {
    FlushDeliveries();
    const std::string text = "aprotocol host: " + line;
    std::fprintf(stderr, "%s\n", failure ? Painted(stderr, Paint::Failure, text).c_str() : text.c_str());
}

// Words as a shell splits them: blanks separate; '...' is literal; "..."
// takes \" and \\; a backslash elsewhere keeps the next character.
std::vector<std::string> SplitWords(const std::string &line) {
    std::vector<std::string> words;
    std::string w;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(w));
            w.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) throw ToolError(kInput, "a ' without its closing '");
            w.append(line, i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            std::size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size() && (line[j + 1] == '"' || line[j + 1] == '\\')) ++j;
                w += line[j];
            }
            if (j >= line.size()) throw ToolError(kInput, "a \" without its closing \"");
            i = j;
        } else if (c == '\\' && i + 1 < line.size()) {
            w += line[++i];
        } else {
            w += c;
        }
    }
    if (inWord) words.push_back(std::move(w));
    return words;
}

double Seconds(const std::string &text, const char *what) {
    char *end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || !(d >= 0 && d <= 86400))
        throw ToolError(kInput, std::string(what) + ": \"" + text + "\" is not a number of seconds");
    return d;
}

// The commands, for the help and for the prompt's completion: the usage
// (its first word the command) and what it does, a line each.
struct CommandHelp {
    const char *usage;
    std::vector<const char *> what;
};
const std::vector<CommandHelp> &Commands() {
    static const std::vector<CommandHelp> commands = {
        {"build NAME [ARGS ...]",
         {"build a message as `aprotocol build` does and send it;",
          "quote a record's JSON object as in a shell: '{\"szKeyWord\":\"...\"}'"}},
        {"send TEXT", {"send the rest of the line as it is"}},
        {"wait ID [SECONDS]",
         {"read no further command until a message ID has come since the",
          "last wait or expect (or connecting); at most SECONDS (default 5)"}},
        {"expect ID [KEY=VALUE ...] [SECONDS]",
         {"as wait, until a delivery of ID has these values, named as decode",
          "prints them (ret=0, version.szSoftVer=NV3.8, list.0.szName=...)"}},
        {"sleep SECONDS", {"read no further command for a while"}},
        {"quit", {"as the end of the input"}},
        {"help", {"this list"}},
    };
    return commands;
}

std::string HelpText() {
    constexpr std::size_t kColumn = 26;
    std::string s = "commands, one per line (blank lines and lines starting with # are skipped):\n";
    for (const CommandHelp &c : Commands()) {
        std::string line = std::string("  ") + c.usage;
        for (const char *w : c.what) {
            if (line.size() >= kColumn) {
                s += line + "\n";
                line.clear();
            }
            line.resize(kColumn, ' ');
            s += line + w + "\n";
            line.clear();
        }
    }
    return s;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CommandHelp &c : Commands()) {
        const std::string u = c.usage;
        names.push_back(u.substr(0, u.find(' ')));
    }
    return names;
}

// Builder names as `build` takes them, without the prefix and with it.
std::vector<std::string> BuilderNames() {
    std::vector<std::string> bare, full;
    for (const OutboundEntry &e : OutboundTable()) {
        const std::string b = e.builder;
        full.push_back(b);
        bare.emplace_back(Bare(b));
    }
    bare.insert(bare.end(), full.begin(), full.end());
    return bare;
}

// One KEY=VALUE of an expect.
struct Condition {
    std::string key;
    std::string value;
};

// A delivery as an expect looks at it.
struct Came {
    long line;
    int id;
    std::string values;  // JSON object
};

// How a delivery differs from an expect's conditions: "ret=1, info.uType
// absent"; empty when it matches.
std::string Differences(const std::vector<Condition> &conditions, const std::string &values, std::size_t &count) {
    std::string why;
    JsonPtr root = ParseWhole(values, why);
    std::string out;
    count = 0;
    for (const Condition &c : conditions) {
        json_object *v = nullptr;
        std::string d;
        if (!JsonAt(root.get(), c.key, &v))
            d = c.key + " absent";
        else if (!EqualsWritten(v, c.value))
            d = c.key + "=" + JsonText(v);
        if (d.empty()) continue;
        ++count;
        out += (out.empty() ? "" : ", ") + d;
    }
    return out;
}

// What the host prints; parsed before connecting, so that a bad list is a
// usage error.
DecodeFilter Filter(const HostOptions &o) {
    DecodeFilter f = DecodeFilter::Parse(o.ids, o.dir);
    if (!o.hide.empty()) f.hidden = IdList::Parse(o.hide);
    return f;
}

class HostRun {
public:
    explicit HostRun(const HostOptions &o)
        : options_(o),
          in_(o.maxLine),
          out_(o.maxQueue),
          commands_(std::max(o.maxLine, kMinCommandLine)),
          filter_(Filter(o)) {}

    ~HostRun() {
        if (fd_ >= 0) close(fd_);
    }

    int Run() {
        ch::StopSignals signals;
        const ch::Address address = ch::ParseAddress(options_.connect);
        if (!options_.record.empty()) record_.Open(options_.record);
        std::string why;
        if (!Connect(address, signals, why)) {
            if (signals.Interrupted()) throw ToolError(kInterrupted, "interrupted while connecting to " + address.Text());
            Say("cannot connect to " + address.Text() + ": " + why, true);
            NotRun("there is no connection", signals);
            return kInput;
        }
        Recorded(record_.Comment("aprotocol host, connected to " + address.Text() +
                                 ": in is what the peer sent, out what this host sent"));
        Say("connected to " + address.Text());
        TextDecoder decoder(options_.text, false, filter_);
        decoder.SetListener([this](long line, int id, const std::string &values) {
            Delivered(line, id, values);
        });
        StderrLog log(options_.logLevel);
        log_ = &log;
        decoder_ = &decoder;
        // a person at a terminal gets a prompt, line editing and completion
        if (LineEditor::Wanted())
            editor_ = std::make_unique<LineEditor>("aprotocol> ", CommandNames(), BuilderNames(),
                                                   LineEditor::DefaultHistoryFile());
        Loop(signals);
        editor_.reset();
        decoder_ = nullptr;
        log_ = nullptr;
        if (!out_.Empty()) {
            Fail(std::to_string(out_.Size()) + " bytes were never sent");
        }
        std::fflush(stdout);
        decoder.Summary();
        if (filter_.Active()) {
            // the summary above counts what came; this, what went
            std::string by;
            if (!filter_.out) by = " (--dir in)";
            else if (sentHidden_) by = " (--id " + filter_.ids.Describe() + ")";
            Say(std::to_string(sent_) + " text" + (sent_ == 1 ? "" : "s") + " sent, " + std::to_string(sentHidden_) +
                " not shown" + by);
        }
        if (hiddenLogLines_ != 0)
            Say(std::to_string(hiddenLogLines_) + " library log line" + (hiddenLogLines_ == 1 ? "" : "s") +
                " of identifiers in --hide not shown");
        if (signals.Interrupted()) return kInterrupted;
        return failures_ ? kInput : kOk;
    }

private:
    // What holds the script back until a message comes: a wait, or an
    // expect with the values it asks for.
    struct Check {
        std::string command;  // as written
        long line = 0;
        int id = 0;
        std::vector<Condition> conditions;  // none: any delivery of id will do
        double started = 0;
        double until = 0;
        long misses = 0;  // deliveries of id that differ
        struct Miss {
            long line;
            std::size_t count;
            std::string differences;
        };
        std::vector<Miss> closest;  // the fewest differences, at most kMaxMisses
    };

    bool Connect(const ch::Address &a, const ch::StopSignals &signals, std::string &why) {
        const double until = clock::Monotonic() + options_.retry;
        for (;;) {
            const double left = until - clock::Monotonic();
            fd_ = ch::Connect(a, static_cast<int>(std::max(1000.0, left * 1000)), why);
            if (fd_ >= 0) return true;
            if (left <= 0 || signals.Stopped()) return false;
            std::vector<pollfd> none;
            signals.Poll(none, std::min(0.05, left));
        }
    }

    bool Blocked(double now) {
        if (blockedUntil_ < 0) return false;
        if (now < blockedUntil_) return true;
        if (check_) CheckFailed("");
        blockedUntil_ = -1;
        return false;
    }

    void Loop(const ch::StopSignals &signals) {
        std::vector<pollfd> fds;
        double lingerUntil = -1;
        while (!signals.Stopped()) {
            double now = clock::Monotonic();
            // a wait or sleep that is over may say so: not onto the line being typed
            if (editor_ && blockedUntil_ >= 0 && now >= blockedUntil_) editor_->Hide();
            // Commands run while nothing holds them back; `pending` says
            // whether some may be waiting still.
            bool pending = false;
            for (;;) {
                if (Blocked(now) || !out_.Room()) {
                    pending = true;
                    break;
                }
                if (!NextCommand()) break;
                now = clock::Monotonic();
            }
            if (!out_.Empty() && !out_.Flush(fd_)) {
                WriteFailed(signals);
                return;
            }
            if (pending && out_.Room() && !Blocked(now)) continue;  // the write made room
            if (!stdinOpen_ && !pending && out_.Empty()) {
                if (lingerUntil < 0) lingerUntil = now + options_.linger;
                if (now >= lingerUntil) return;
            } else {
                lingerUntil = -1;
            }

            fds.clear();
            fds.push_back({fd_, static_cast<short>((in_.Room() ? POLLIN : 0) | (out_.Empty() ? 0 : POLLOUT)), 0});
            // at the prompt keys are read (and the line edited) even while
            // a command waits: only the next command waits
            const bool readStdin = stdinOpen_ && (!pending || editor_) && commands_.Room();
            // not polled at all while not read: a closed pipe's POLLHUP
            // would come whether asked for or not
            fds.push_back({readStdin ? STDIN_FILENO : -1, POLLIN, 0});
            double timeout = -1;
            if (blockedUntil_ >= 0) timeout = std::max(0.0, blockedUntil_ - now);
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
        Say("stopped by a signal");
    }

    // False when the peer has gone.
    bool FromPeer(const ch::StopSignals &signals) {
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
        Say(closed ? "the peer closed the connection" : std::string("cannot read from the peer: ") + std::strerror(err));
        if (check_) CheckFailed("the peer left first");
        if (!closed) ++failures_;
        NotRun("the peer left", signals);
        return false;
    }

    // The queue is left as it is: Run reports what was never sent.
    void WriteFailed(const ch::StopSignals &signals) {
        if (editor_) {  // off the line being typed; the write's errno kept
            const int err = errno;
            editor_->Hide();
            errno = err;
        }
        if (errno == EPIPE || errno == ECONNRESET) {
            Say("the peer closed the connection");
        } else {
            Fail(std::string("cannot write to the peer: ") + std::strerror(errno));
        }
        if (check_) CheckFailed("the peer left first");
        NotRun("the peer left", signals);
    }

    // The script ends before its end: names the commands that never ran,
    // those read already and what standard input still holds (read for a
    // moment, unless it is a terminal), and fails if there are any.
    void NotRun(const std::string &why, const ch::StopSignals &signals) {
        long count = 0, named = 0;
        bool quit = quit_;
        auto take = [&] {
            std::string line;
            ch::LineReader::Got got;
            while (!quit && (got = commands_.Next(line)) != ch::LineReader::Got::None) {
                ++commandLine_;
                if (got == ch::LineReader::Got::TooLong) line = "(a command over the line limit)";
                const std::size_t first = line.find_first_not_of(" \t");
                if (first == std::string::npos || line[first] == '#') continue;
                if (line.compare(first, 4, "quit") == 0 && line.find_first_not_of(" \t", first + 4) == std::string::npos) {
                    quit = true;  // what follows it would not have run anyway
                    break;
                }
                if (++count <= kMaxNotRun) {
                    Say("stdin:" + std::to_string(commandLine_) + ": not run: " + Printable(line.substr(first)), true);
                    ++named;
                }
            }
        };
        take();
        bool unknown = false;  // standard input had more than could be read in time
        if (stdinOpen_ && !quit && !isatty(STDIN_FILENO)) {
            const double until = clock::Monotonic() + kDrainSeconds;
            while (stdinOpen_ && !quit) {
                const double left = until - clock::Monotonic();
                std::vector<pollfd> fds{{STDIN_FILENO, static_cast<short>(commands_.Room() ? POLLIN : 0), 0}};
                if (left <= 0 || signals.Poll(fds, left) <= 0) {
                    unknown = true;
                    break;
                }
                FromStdin();
                take();
            }
        }
        if (count == 0 && !unknown) return;  // the script was through
        if (count > named) Say("and " + std::to_string(count - named) + " more commands not run", true);
        std::string what = count ? std::to_string(count) + " command" + (count == 1 ? "" : "s") + " not run" : "";
        if (unknown) what += std::string(count ? ", and " : "") + "standard input had not ended";
        Fail("the script was cut short (" + why + "): " + what);
    }

    void Received() {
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
            const long ended = checksEnded_;
            // a hidden stream's log lines would flood the screen as its
            // deliveries would
            const bool hiding = !filter_.hidden.Empty();
            if (hiding) log_->Hold();
            const TextDecoder::Result r = decoder_->OneText(line.c_str(), line.size(), "<peer>", line_);
            if (hiding) hiddenLogLines_ += log_->Release(!filter_.hidden.Contains(r.id));
            FlushDeliveries();
            if (checksEnded_ != ended) continue;  // an expect took it: it counts for no later check
            if (r.id > 0 && r.id <= kMaxWaitId) {
                seen_.set(static_cast<std::size_t>(r.id));
                arrivals_.push_back({line_, r.id});
                if (arrivals_.size() > kMaxArrivals) arrivals_.pop_front();
            }
            if (r.id != 0 && (cameIds_.count(r.id) || cameIds_.size() < kMaxOtherIds)) ++cameIds_[r.id];
            // a wait is over with the text, whether or not a callback took it
            if (check_ && check_->conditions.empty() && r.id == check_->id) CheckPassed(line_);
        }
    }

    // Each delivery, as the decoder printed it.
    void Delivered(long line, int id, const std::string &values) {
        if (check_ && !check_->conditions.empty() && id == check_->id) {
            if (Try(line, values)) return;
        }
        recent_.push_back({line, id, values});
        recentBytes_ += values.size();
        while (recent_.size() > kMaxRecent || recentBytes_ > kMaxRecentBytes) {
            recentBytes_ -= recent_.front().values.size();
            recent_.pop_front();
        }
    }

    // Whether a delivery of the expected identifier passes the expect;
    // one that does not is kept if it is among the closest.
    bool Try(long line, const std::string &values) {
        std::size_t count = 0;
        std::string differences = Differences(check_->conditions, values, count);
        if (count == 0) {
            CheckPassed(line);
            return true;
        }
        ++check_->misses;
        auto &closest = check_->closest;
        closest.push_back({line, count, std::move(differences)});
        std::stable_sort(closest.begin(), closest.end(),
                         [](const Check::Miss &a, const Check::Miss &b) { return a.count < b.count; });
        if (closest.size() > kMaxMisses) closest.pop_back();
        return false;
    }

    void CheckPassed(long line) {
        Say("stdin:" + std::to_string(check_->line) + ": " + check_->command + ": passed (<peer>:" +
            std::to_string(line) + ", after " + Fixed(clock::Monotonic() - check_->started, 2) + " s)");
        EndCheck(line);
    }

    // `why` empty: the time was up.
    void CheckFailed(const std::string &why) {
        const Check &c = *check_;
        std::string what;
        if (c.conditions.empty() || c.misses == 0) {
            what = "nothing came";
            if (!c.conditions.empty() || !why.empty()) {
                std::string others;
                for (const auto &[id, n] : cameIds_)
                    others += (others.empty() ? "" : ", ") + std::to_string(id) +
                              (n == 1 ? std::string() : " (" + std::to_string(n) + " times)");
                what += others.empty() ? std::string(", nor anything else") : "; what came: " + others;
            }
        } else {
            what = std::to_string(c.id) + " came " + std::to_string(c.misses) + " time" + (c.misses == 1 ? "" : "s") +
                   ", never so:";
            for (std::size_t i = 0; i < c.closest.size(); ++i)
                what += std::string(i ? ";" : "") + " <peer>:" + std::to_string(c.closest[i].line) + " " +
                        c.closest[i].differences;
        }
        Fail("stdin:" + std::to_string(c.line) + ": " + c.command + ": " + what + (why.empty() ? "" : " (" + why + ")"));
        EndCheck(line_);
    }

    // A wait or expect that ends at the peer's line `upTo` starts the count
    // afresh after it: what came after that line (a fast peer's next
    // answer, read before this check began) counts for the next check.
    void EndCheck(long upTo) {
        ++checksEnded_;
        check_.reset();
        blockedUntil_ = -1;
        while (!arrivals_.empty() && arrivals_.front().first <= upTo) arrivals_.pop_front();
        seen_.reset();
        for (const auto &a : arrivals_) seen_.set(static_cast<std::size_t>(a.second));
        while (!recent_.empty() && recent_.front().line <= upTo) {
            recentBytes_ -= recent_.front().values.size();
            recent_.pop_front();
        }
        cameIds_.clear();
    }

    void FromStdin() {
        if (!stdinOpen_) return;
        if (editor_) {
            std::vector<std::string> lines;
            stdinOpen_ = editor_->Read(lines);
            for (const std::string &l : lines) commands_.Feed(l + "\n");
            return;
        }
        const ssize_t n = commands_.Read(STDIN_FILENO);
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) return;
        if (n < 0) Say(std::string("cannot read standard input: ") + std::strerror(errno));
        if (commands_.Unfinished()) commands_.Feed("\n");  // a last line without its newline
        stdinOpen_ = false;
    }

    // Runs the next complete command; false when there is none.
    bool NextCommand() {
        if (quit_) return false;
        std::string line;
        const ch::LineReader::Got got = commands_.Next(line);
        if (got == ch::LineReader::Got::None) return false;
        ++commandLine_;
        const std::string where = "stdin:" + std::to_string(commandLine_) + ": ";
        if (got == ch::LineReader::Got::TooLong) {
            Fail(where + "a command longer than " + std::to_string(commands_.maxLine()) + " bytes: skipped");
            return true;
        }
        try {
            Command(line);
        } catch (const ToolError &e) {
            Fail(where + e.what());
        }
        return true;
    }

    static int WaitId(const std::string &verb, const std::string &word) {
        int id = 0;
        if (!DecimalId(word, &id) || id <= 0 || id > kMaxWaitId)
            throw ToolError(kInput, verb + ": \"" + word + "\" is not a message identifier");
        return id;
    }

    // A KEY starts with a value the message delivers: a typo is named at
    // once instead of failing the expect later.
    static void CheckKey(int id, const std::string &key) {
        const std::vector<std::string> names = TextDecoder::ValueNames(id);
        if (names.empty()) return;  // nothing is known of it; the expect will say what came
        const std::string first = key.substr(0, key.find('.'));
        if (std::find(names.begin(), names.end(), first) != names.end()) return;
        std::string list;
        for (const std::string &n : names) list += (list.empty() ? "" : ", ") + n;
        throw ToolError(kInput, "expect: " + std::to_string(id) + " delivers " + list + ", not \"" + first + "\"");
    }

    // wait ID [SECONDS], expect ID [KEY=VALUE ...] [SECONDS]
    void StartCheck(const std::vector<std::string> &words) {
        const std::string &verb = words[0];
        Check c;
        c.id = WaitId(verb, words[1]);
        double seconds = kDefaultWait;
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::size_t eq = words[i].find('=');
            if (verb == "expect" && eq != std::string::npos) {
                if (eq == 0) throw ToolError(kInput, "expect: \"" + words[i] + "\" names no value before the =");
                c.conditions.push_back({words[i].substr(0, eq), words[i].substr(eq + 1)});
                CheckKey(c.id, c.conditions.back().key);
            } else if (i + 1 == words.size()) {
                seconds = Seconds(words[i], verb.c_str());
            } else {
                throw ToolError(kInput, verb == "wait" ? "wait takes ID [SECONDS]"
                                                       : "expect takes ID [KEY=VALUE ...] [SECONDS]; \"" + words[i] +
                                                             "\" is neither");
            }
        }
        c.command = verb + " " + words[1];  // as the reports name it: without the time
        for (const Condition &k : c.conditions) c.command += " " + Printable(k.key + "=" + k.value);
        c.line = commandLine_;
        c.started = clock::Monotonic();
        c.until = c.started + seconds;
        check_ = std::move(c);
        blockedUntil_ = check_->until;
        if (check_->conditions.empty()) {
            if (seen_.test(static_cast<std::size_t>(check_->id))) {  // it came already
                // the first time since the last check; past the bounded
                // list's reach, every line so far is taken
                long at = line_;
                for (const auto &a : arrivals_)
                    if (a.second == check_->id) {
                        at = a.first;
                        break;
                    }
                Say("stdin:" + std::to_string(check_->line) + ": " + check_->command +
                    ": passed (it had come before, <peer>:" + std::to_string(at) + ")");
                EndCheck(at);
            }
            return;
        }
        // deliveries since the last check count as well, the oldest first;
        // those after the one that passes stay for the next check
        std::deque<Came> earlier;
        earlier.swap(recent_);
        recentBytes_ = 0;
        for (std::size_t i = 0; i < earlier.size(); ++i) {
            if (earlier[i].id != check_->id || !Try(earlier[i].line, earlier[i].values)) continue;
            for (std::size_t j = i + 1; j < earlier.size(); ++j) {
                recentBytes_ += earlier[j].values.size();
                recent_.push_back(std::move(earlier[j]));
            }
            return;
        }
    }

    void Command(const std::string &line) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') return;
        std::size_t verbEnd = line.find_first_of(" \t", first);
        if (verbEnd == std::string::npos) verbEnd = line.size();
        const std::string verb = line.substr(first, verbEnd - first);
        // only what the table lists runs, so its help and completion miss none
        const std::vector<std::string> names = CommandNames();
        if (std::find(names.begin(), names.end(), verb) == names.end())
            throw ToolError(kInput, "unknown command \"" + verb + "\" (help lists the commands)");
        if (verb == "send") {
            const std::size_t text = line.find_first_not_of(" \t", verbEnd);
            if (text == std::string::npos) throw ToolError(kInput, "send: the text to send is missing");
            Send(line.substr(text));
            return;
        }
        std::vector<std::string> words = SplitWords(line);
        if (verb == "build") {
            if (words.size() < 2) throw ToolError(kInput, "build: NAME is missing (help lists the commands)");
            const std::vector<std::string> rest(words.begin() + 2, words.end());
            std::fflush(stdout);
            char *text = BuildFromArgs(words[1], rest, stderr).text;  // a help, too, keeps standard output JSON
            if (text == nullptr) return;  // the builder's help was printed
            const std::string s(text);
            std::free(text);
            Send(s);
        } else if (verb == "wait" || verb == "expect") {
            if (words.size() < 2 || (verb == "wait" && words.size() > 3))
                throw ToolError(kInput, verb == "wait" ? "wait takes ID [SECONDS]" : "expect takes ID [KEY=VALUE ...] [SECONDS]");
            StartCheck(words);
        } else if (verb == "sleep") {
            if (words.size() != 2) throw ToolError(kInput, "sleep takes SECONDS");
            blockedUntil_ = clock::Monotonic() + Seconds(words[1], "sleep");
        } else if (verb == "quit") {
            quit_ = true;
            stdinOpen_ = false;
        } else if (verb == "help") {
            std::fflush(stdout);
            std::fputs(HelpText().c_str(), stderr);
        } else {
            throw std::logic_error("the command \"" + verb + "\" is in the table but nothing runs it");
        }
    }

    void Send(const std::string &text) {
        if (text.find('\n') != std::string::npos) throw ToolError(kInput, "a text with a newline cannot be sent");
        out_.Push(text);
        ++sent_;
        if (ShowsSent(text))
            Say("sent " + Printable(text));
        else
            ++sentHidden_;
        Recorded(record_.Record(capture::Dir::Out, text));
    }

    bool ShowsSent(const std::string &text) const {
        if (!filter_.out) return false;
        if (filter_.ids.Empty()) return true;
        std::string why;
        const JsonPtr v = ParseWhole(text, why);
        json_object *id = nullptr;
        const bool hasId = v && json_object_is_type(v.get(), json_type_object) &&
                           json_object_object_get_ex(v.get(), "Id", &id) && json_object_is_type(id, json_type_int);
        return hasId && filter_.Shows(capture::Dir::Out, json_object_get_int(id));
    }

    // A recording that cannot be written stops, says so once, and makes
    // the exit status 1.
    void Recorded(bool ok) {
        if (ok || !record_.IsOpen()) return;
        Say("recording to " + options_.record + " stopped: " + std::strerror(errno), true);
        record_.Close();
        ++failures_;
    }

    // A remark that makes the exit status 1.
    void Fail(const std::string &line) {
        Say(line, true);
        ++failures_;
    }

    const HostOptions &options_;
    int fd_ = -1;
    ch::LineReader in_;
    ch::OutQueue out_;
    ch::LineReader commands_;
    TextDecoder *decoder_ = nullptr;
    StderrLog *log_ = nullptr;
    long hiddenLogLines_ = 0;
    capture::Recorder record_;
    std::unique_ptr<LineEditor> editor_;  // at a terminal only
    const DecodeFilter filter_;
    long sent_ = 0, sentHidden_ = 0;
    bool stdinOpen_ = true;
    bool quit_ = false;
    long line_ = 0;         // lines received
    long commandLine_ = 0;  // lines of standard input
    double blockedUntil_ = -1;
    std::optional<Check> check_;
    // Identifiers received after the text that ended the last check (or
    // since connecting): a wait for one of them is over at once, so that a script
    // does not depend on whether an answer came before or after its wait
    // began. Only those a wait can name are kept, so a peer sending endless
    // distinct identifiers costs nothing.
    std::bitset<kMaxWaitId + 1> seen_;
    // and the latest of them in the order they came (line, identifier),
    // bounded, so that a check passed by an earlier text leaves the later
    // ones to the next
    std::deque<std::pair<long, int>> arrivals_;
    // The same for an expect: the latest deliveries, bounded.
    std::deque<Came> recent_;
    std::size_t recentBytes_ = 0;
    // How often each identifier came, for an expect's failure (a few only).
    std::map<int, long> cameIds_;
    long checksEnded_ = 0;
    int failures_ = 0;
};

}  // namespace

int RunHost(const HostOptions &options) {
    HostRun run(options);
    return run.Run();
}

}  // namespace aptool
