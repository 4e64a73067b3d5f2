#include "talk/Simulator.h"

#include <dirent.h>
#include <json-c/json.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "bind/Bindings.h"
#include "decode/Reasons.h"
#include "io/Capture.h"
#include "io/Clock.h"
#include "io/LineReader.h"
#include "io/OutQueue.h"
#include "io/Output.h"
#include "io/Signals.h"
#include "io/Socket.h"
#include "talk/Junit.h"
#include "text/Colour.h"
#include "text/Error.h"
#include "text/Escape.h"
#include "text/Json.h"

namespace aptool {

namespace ch = channel;

namespace {

// Hosts served at the same time; more are turned away.
constexpr std::size_t kMaxHosts = 8;
// Answers held back by a rule's delay, per host; beyond it the host's
// requests are not read until some have gone.
constexpr std::size_t kMaxDelayed = 1024;
// With --once: how long a host that does not read is given, once the steps
// are through, to take what is still queued for it.
constexpr double kCloseGrace = 2;
// Why every host leaves when a signal stops the simulator.
constexpr const char *kStops = "the simulator stops";

void Log(const std::string &line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
}

struct Delayed {
    std::optional<std::string> text;  // none: only the close
    bool closeAfter;
};

// Why a request gets no answer, in the words decode and host use for
// the same fault; empty when it is a request.
std::string NoRequest(const std::string &line, JsonPtr &req, int *id) {
    if (std::string nul = NulByteWhy(line); !nul.empty()) return nul;
    Whole whole = ParseWholeText(line);
    // a request is what a builder writes: told as the outbound check tells it
    if (whole.fault == Whole::Fault::TextAfter) return TextAfterObjectWhy();
    if (!whole.Ok()) return NotJsonWhy(whole.NotJsonWhy());
    req = std::move(whole.value);
    if (!json_object_is_type(req.get(), json_type_object))
        return NotObjectWhy(JsonTypeWords(json_object_get_type(req.get())));
    if (IntegerId(req.get(), id)) return std::string();
    const TextId t = ReadId(req.get());
    if (!t.Present()) return NoIdWhy(t);
    return IdNotBuiltWhy(JsonTypeWords(json_object_get_type(t.member)));
}

// FILE.N is the head, N and the tail: the name up to its extension and a
// dot, and the extension ("s.log": "s." and ".log"; "s": "s." and "").
std::pair<std::string, std::string> RecordingParts(const std::string &file) {
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1))
        return {file.substr(0, dot + 1), file.substr(dot)};
    return {file + ".", std::string()};
}

}  // namespace

struct Simulator::Host {
    Host(long n, int fd, const SimulatorSettings &o) : number(n), fd(fd), in(o.maxLine), out(o.maxQueue) {}
    ~Host() {
        if (fd >= 0) close(fd);
    }
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    const long number;
    int fd;
    ch::LineReader in;
    ch::OutQueue out;
    std::multimap<double, Delayed> later;
    std::optional<replay::Sender> stream;  // while the scenario's stream has texts for it
    capture::Recorder record;              // open while this host is recorded
    bool closing = false;  // close once the queue is written
    bool backlog = false;  // requests read but left until the queue has room
    bool eof = false;      // the host sends no more; it may still read
    bool gone = false;
    long received = 0, sent = 0;
    std::unique_ptr<StepRun> steps;  // the scenario's steps, when it has any
    double closeBy = -1;             // closing: leave by then even with texts unsent
    std::string closeWhy = "closed by the scenario";

    std::string Name() const { return "host " + std::to_string(number); }
    bool TakesInput() const { return !closing && out.Room() && later.size() < kMaxDelayed; }
};

// Each host has a file of its own, so that its conversation reads on
// its own: FILE for host 1, then FILE.2 (before an extension:
// s.log, s.2.log) and so on.
std::string RecordingPath(const std::string &file, long number) {
    if (number == 1) return file;
    const auto [head, tail] = RecordingParts(file);
    return head + std::to_string(number) + tail;
}

// FILE itself, and every FILE.N there is in its folder (an input is a file
// that exists, so no other FILE.N can be one).
void RefuseRecordingOver(const std::string &file, const std::vector<output::Input> &inputs) {
    if (file.empty()) return;
    output::RefuseInput(file, "--record", inputs);
    const std::size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    auto [head, tail] = RecordingParts(file);
    head.erase(0, dir.size());
    std::unique_ptr<DIR, int (*)(DIR *)> d(opendir(dir.empty() ? "." : dir.c_str()), &closedir);
    if (!d) return;  // nothing can be read there, so no input is there either
    while (const dirent *e = readdir(d.get())) {
        const std::string name = e->d_name;
        if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        const std::string n = name.substr(head.size(), name.size() - head.size() - tail.size());
        if (n.find_first_not_of("0123456789") != std::string::npos || n[0] == '0') continue;
        output::RefuseInput(dir + name, "--record", inputs);
    }
}

Simulator::Simulator(const SimulatorSettings &s, Scenario sc) : settings_(s), scenario_(std::move(sc)) {}

Simulator::~Simulator() = default;

int Simulator::Run() {
    ch::StopSignals signals;
    const double began = clock::Monotonic();
    std::optional<ch::Listener> made;
    try {
        made.emplace(ch::ParseAddress(settings_.listen), settings_.allowRemote);
    } catch (const ToolError &e) {
        // with --once, 1 is the verdict of the steps alone
        if (settings_.once) throw ToolError(kUsage, e.what());
        throw;
    }
    ch::Listener &listener = *made;
    listening_ = listener.address().Text();
    Announce();

    std::vector<pollfd> fds;
    while (!signals.Stopped()) {
        const double now = clock::Monotonic();
        for (auto &h : hosts_) Produce(*h, now);
        hosts_.remove_if([](const std::unique_ptr<Host> &h) { return h->gone; });
        if (settings_.serve > 0 && left_ >= settings_.serve) break;
        if (settings_.once && served_ > 0 && hosts_.empty()) break;

        fds.clear();
        // past the limit too: a host beyond it is told so
        const bool accepting = !(settings_.once && served_ > 0);
        fds.push_back({listener.fd(), static_cast<short>(accepting ? POLLIN : 0), 0});
        double timeout = -1;
        for (auto &h : hosts_) {
            short ev = 0;
            if (!h->eof && h->TakesInput() && h->in.Room()) ev |= POLLIN;
            if (!h->out.Empty()) ev |= POLLOUT;
            fds.push_back({h->fd, ev, 0});
            auto soonest = [&](double t) {
                const double d = std::max(0.0, t - now);
                if (timeout < 0 || d < timeout) timeout = d;
            };
            if (!h->later.empty() && h->out.Room()) soonest(h->later.begin()->first);
            if (Streaming(*h) && h->out.Room()) soonest(h->stream->Due());
            if (h->steps) {
                const double due = h->steps->Due(h->out.Room() && !h->closing);
                if (due >= 0) soonest(due);
            }
            if (h->closing && h->closeBy >= 0) soonest(h->closeBy);
            // the queue has room again for requests already read
            if (h->backlog && h->TakesInput()) timeout = 0;
        }
        if (signals.Poll(fds, timeout) < 0) {
            if (errno == EINTR) continue;
            throw ToolError(kInput, std::string("poll: ") + std::strerror(errno));
        }
        std::size_t i = 1;
        for (auto &h : hosts_) {
            const short re = fds[i++].revents;
            // reading first, so that requests that came before a hang-up are seen
            if (re & (POLLIN | POLLHUP | POLLERR)) ReadFrom(*h, re);
            if (re & POLLOUT) Write(*h);
        }
        if (fds[0].revents & POLLIN) AcceptAll(listener);
    }
    for (auto &h : hosts_) Leave(*h, kStops);
    hosts_.clear();
    Log("aprotocol simulate: stopped; " + std::to_string(served_) + " host" + (served_ == 1 ? "" : "s") + " served");
    if (!settings_.once) return signals.Interrupted() ? kInterrupted : kOk;
    return Verdict(signals.Interrupted(), began);
}

// Where it listens, what it plays, and how a replay whose clock steps is
// paced: said once, not for each host.
void Simulator::Announce() const {
    std::string what = "scenario " + scenario_.name() + " (" + std::to_string(scenario_.rules().size()) +
                       " rule" + (scenario_.rules().size() == 1 ? "" : "s");
    if (!scenario_.steps().empty())
        what += ", " + std::to_string(scenario_.steps().size()) + " step" + (scenario_.steps().size() == 1 ? "" : "s");
    if (const auto &s = scenario_.stream()) what += ", stream " + s->name + ": " + s->script.Describe(s->rate, s->speed);
    what += ")";
    Log("aprotocol simulate: listening on " + listening_ + ", " + what);
    const std::vector<Step> &steps = scenario_.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string clock = steps[i].kind == Step::Kind::Replay ? steps[i].script.DescribeSteps(replay::kDefaultRate) : "";
        if (!clock.empty())
            Log("aprotocol simulate: step " + std::to_string(i + 1) + " (line " + std::to_string(steps[i].line) + ") " +
                steps[i].name + ": " + clock);
    }
}

int Simulator::Verdict(bool interrupted, double began) {
    if (!report_) {
        // no host came: none of the steps ran
        StepRun none(
            scenario_.steps(), [](const std::string &) {},
            [](const std::string &l) { Log("aprotocol simulate: " + l); });
        none.Stop("no host connected", clock::Monotonic());
        report_ = none.outcomes();
    }
    bool passed = true;
    for (const StepOutcome &o : *report_) passed = passed && o.verdict == StepOutcome::Verdict::Passed;
    if (!settings_.junit.empty()) {
        try {
            output::WriteWhole(settings_.junit, JunitReport(scenario_.name(), *report_, clock::Monotonic() - began));
        } catch (const ToolError &e) {
            throw ToolError(kUsage, e.what());  // 1 is the steps' verdict alone
        }
    }
    if (interrupted) return kInterrupted;
    return passed ? kOk : kInput;
}

bool Simulator::Streaming(const Host &h) const { return h.stream && !h.stream->Done() && !h.closing && !h.eof; }

void Simulator::Send(Host &h, const std::string &text) {
    h.out.Push(text);
    ++h.sent;
    Log(h.Name() + " > " + Printable(text));
    // as the head unit sees it: what the application sends comes in
    Recorded(h, h.record.Record(capture::Dir::In, text));
}

void Simulator::StartRecording(Host &h) {
    if (settings_.record.empty()) return;
    // RefuseRecordingOver has made sure that it is none of the inputs
    const std::string path = RecordingPath(settings_.record, h.number);
    try {
        h.record.Open(path);
    } catch (const ToolError &e) {
        Log(h.Name() + ": not recorded: " + e.what());
        return;
    }
    Log(h.Name() + ": recording to " + path);
    Recorded(h, h.record.Comment("aprotocol simulate, " + h.Name() + " on " + listening_ +
                                 ": in is what the simulator sent, out what the host sent"));
}

// A recording that cannot be written stops, and says so once.
void Simulator::Recorded(Host &h, bool ok) {
    if (ok || !h.record.IsOpen()) return;
    Log(h.Name() + ": recording stopped: " + std::strerror(errno));
    h.record.Close();
}

// Everything that is due: held-back answers, lines of the stream, and
// requests already read but not yet answered; each only while the
// host's queue has room.
void Simulator::Produce(Host &h, double now) {
    if (h.gone) return;
    if (h.steps && !h.steps->Done()) {
        h.steps->Advance(now, [&h] { return h.out.Room() && !h.closing; });
        if (h.steps->Done() && settings_.once && !h.closing) {
            h.closing = true;
            h.closeBy = now + kCloseGrace;
            h.closeWhy = "the steps are through";
        }
    }
    while (!h.later.empty() && h.later.begin()->first <= now && h.out.Room()) {
        auto it = h.later.begin();
        if (it->second.text) Send(h, *it->second.text);
        if (it->second.closeAfter) h.closing = true;
        h.later.erase(it);
    }
    if (Streaming(h)) {
        const Stream &s = *scenario_.stream();
        while (h.out.Room()) {
            const std::string *text = h.stream->Next(now);
            if (text == nullptr) break;
            Send(h, *text);
            if (h.stream->Done()) {
                Log(h.Name() + ": end of the stream" + (s.close ? "; closing the connection" : ""));
                if (s.close) h.closing = true;
                break;
            }
        }
    }
    Requests(h);
    if (!h.out.Empty()) Write(h);
    if (h.closing && (h.out.Empty() || (h.closeBy >= 0 && now >= h.closeBy)) && !h.gone) Leave(h, h.closeWhy);
    // a host that has stopped sending leaves once it has its answers
    if (h.eof && !h.backlog && h.out.Empty() && h.later.empty() && !h.gone) Leave(h, "disconnected");
}

void Simulator::Requests(Host &h) {
    std::string line;
    h.backlog = true;
    while (!h.gone && h.TakesInput()) {
        const ch::LineReader::Got got = h.in.Next(line);
        if (got == ch::LineReader::Got::None) {
            h.backlog = false;
            break;
        }
        if (got == ch::LineReader::Got::TooLong) {
            ++h.received;
            const std::string why = TooLongWhy(h.in.maxLine());
            Log(h.Name() + " < (" + Painted(stderr, Paint::Drop, "a line " + why + ": skipped") + ")");
            Recorded(h, h.record.Note(capture::Dir::Out, "a line " + why + ", not kept"));
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            Recorded(h, h.record.Note(capture::Dir::Out, line.empty() ? "an empty line" : "a line of blanks"));
            continue;
        }
        ++h.received;
        Recorded(h, h.record.Record(capture::Dir::Out, line));
        Request(h, line);
    }
}

void Simulator::Request(Host &h, const std::string &line) {
    JsonPtr req;
    int id = 0;
    if (const std::string why = NoRequest(line, req, &id); !why.empty()) {
        Log(h.Name() + " < " + Printable(line) + ": " + Painted(stderr, Paint::Drop, why + ", no answer"));
        return;
    }
    const Rule *rule = scenario_.RuleFor(id);
    Log(h.Name() + " < " + Printable(line) + (rule ? "" : ": no rule, no answer"));
    if (h.steps) h.steps->Received(id, line, clock::Monotonic());
    if (rule == nullptr) return;
    std::vector<std::string> answers = Scenario::Answers(*rule, req.get());
    if (rule->delay > 0) {
        const double at = clock::Monotonic() + rule->delay;
        for (std::size_t i = 0; i < answers.size(); ++i)
            h.later.emplace(at, Delayed{std::move(answers[i]), rule->close && i + 1 == answers.size()});
        if (answers.empty() && rule->close) h.later.emplace(at, Delayed{std::nullopt, true});
        return;
    }
    for (const std::string &a : answers) Send(h, a);
    if (rule->close) h.closing = true;
}

void Simulator::Write(Host &h) {
    if (h.gone) return;
    if (!h.out.Flush(h.fd))
        Leave(h, errno == EPIPE || errno == ECONNRESET ? std::string("disconnected")
                                                       : std::string("write failed: ") + std::strerror(errno));
}

void Simulator::ReadFrom(Host &h, short revents) {
    if (h.gone) return;
    if (h.eof || !h.TakesInput() || !h.in.Room()) {
        // not reading now; only a hang-up or an error matters
        if (revents & (POLLHUP | POLLERR)) Leave(h, "disconnected");
        return;
    }
    const ssize_t n = h.in.Read(h.fd);
    if (n > 0) {
        Requests(h);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n == 0) {
        // No more requests; the answers to those that came still go
        // out, unless the host has gone altogether (the write fails).
        h.eof = true;
        Requests(h);
        if (h.in.Unfinished()) {
            Log(h.Name() + ": the connection ended inside a line; that line is lost");
            // recorded as far as it came
            Recorded(h, h.record.Note(capture::Dir::Out, "the connection ended inside the next line"));
            std::string cut;
            if (h.in.Rest(cut) == ch::LineReader::Got::Line) Recorded(h, h.record.Record(capture::Dir::Out, cut));
        }
        return;
    }
    // A host that closes with answers unread resets the connection:
    // it has left all the same.
    Leave(h, errno == ECONNRESET ? std::string("disconnected") : std::string("read failed: ") + std::strerror(errno));
}

void Simulator::Leave(Host &h, const std::string &why) {
    if (h.gone) return;
    h.gone = true;
    std::string unsent;
    if (!h.out.Empty()) unsent = ", " + std::to_string(h.out.Size()) + " bytes unsent";
    if (!h.later.empty()) unsent += ", " + std::to_string(h.later.size()) + " held-back answers dropped";
    Log(h.Name() + ": " + why + " (" + std::to_string(h.received) + " received, " + std::to_string(h.sent) +
        " sent" + unsent + ")");
    Recorded(h, h.record.Comment(h.Name() + ": " + why + unsent));
    h.record.Close();
    close(h.fd);
    h.fd = -1;
    ++left_;
    if (h.steps) {
        h.steps->Stop(why == kStops ? why : "the host left (" + why + ")", clock::Monotonic());
        if (settings_.once && !report_) report_ = h.steps->outcomes();
    }
}

void Simulator::AcceptAll(const ch::Listener &listener) {
    while (!(settings_.once && served_ > 0)) {
        const int fd = listener.Accept();
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED)
                Log(std::string("aprotocol simulate: accept failed: ") + std::strerror(errno));
            return;
        }
        const auto serving = std::count_if(hosts_.begin(), hosts_.end(), [](const auto &h) { return !h->gone; });
        if (static_cast<std::size_t>(serving) >= kMaxHosts) {
            TurnAway(fd);
            continue;
        }
        auto h = std::make_unique<Host>(++served_, fd, settings_);
        if (const auto &s = scenario_.stream(); s && !s->script.texts.empty()) {
            h->stream.emplace(s->script, s->Pace());
            h->stream->Start(clock::Monotonic());
        }
        Log(h->Name() + ": connected");
        StartRecording(*h);
        if (!scenario_.steps().empty()) {
            Host *p = h.get();
            h->steps = std::make_unique<StepRun>(
                scenario_.steps(), [this, p](const std::string &t) { Send(*p, t); },
                [p](const std::string &line) { Log(p->Name() + ": " + line); });
        }
        hosts_.push_back(std::move(h));
    }
}

// A host beyond the limit is told so in one line and let go, rather than
// left in the listen queue behind hosts that may never leave.
void Simulator::TurnAway(int fd) const {
    const std::string why = std::to_string(kMaxHosts) + " hosts are served already";
    const std::string line = "aprotocol simulate: full, " + why + "; try again later\n";
    // a fresh connection's buffer takes one line at once
    const bool told = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    shutdown(fd, SHUT_WR);
    // what it sent already is read first: closing over unread bytes would
    // reset the connection and could lose the line
    char buf[4096];
    for (int i = 0; i < 16 && ::read(fd, buf, sizeof buf) > 0; ++i) {
    }
    close(fd);
    Log(std::string("aprotocol simulate: a host turned away") + (told ? "" : " (unwarned)") + ": " + why);
}


}  // namespace aptool
