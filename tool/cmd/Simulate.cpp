// aprotocol simulate --listen ADDR: the navigation application's side of the
// link, for hosts to be tried against. It answers requests by the rules of
// a scenario and streams its capture to every host that connects; one log
// line on standard error for every text received or sent. One thread, one
// poll loop; every buffer has a bound, and a host that does not read its
// answers is simply not read from until it does.
#include <CLI/CLI.hpp>

#include <json-c/json.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bind/Bindings.h"
#include "cmd/Commands.h"
#include "cmd/Options.h"
#include "decode/Reasons.h"
#include "io/Capture.h"
#include "io/Clock.h"
#include "io/LineReader.h"
#include "io/OutQueue.h"
#include "io/Signals.h"
#include "io/Socket.h"
#include "talk/Junit.h"
#include "talk/Scenario.h"
#include "talk/Steps.h"
#include "text/Colour.h"
#include "text/Error.h"
#include "text/Escape.h"

namespace aptool {

namespace ch = channel;

namespace {

// Hosts served at the same time; more wait in the listen queue.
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

struct Host {
    Host(long n, int fd, const SimulateOptions &o) : number(n), fd(fd), in(o.maxLine), out(o.maxQueue) {}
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

// A recording opened over one of the simulator's own inputs would truncate
// it: what it names instead, or empty.
std::string Clobbers(const SimulateOptions &o, const std::string &path) {
    if (capture::SameFile(path, o.replay)) return "the capture being replayed";
    if (capture::SameFile(path, o.scenario)) return "the scenario";
    return std::string();
}

class Simulator {
public:
    Simulator(const SimulateOptions &o, Scenario sc) : options_(o), scenario_(std::move(sc)) {}

    int Run(std::FILE *junit) {
        ch::StopSignals signals;
        const double began = clock::Monotonic();
        std::optional<ch::Listener> made;
        try {
            made.emplace(ch::ParseAddress(options_.listen), options_.allowRemote);
        } catch (const ToolError &e) {
            // with --once, 1 is the verdict of the steps alone
            if (options_.once) throw ToolError(kUsage, e.what());
            throw;
        }
        ch::Listener &listener = *made;
        std::string what = "scenario " + scenario_.name() + " (" + std::to_string(scenario_.rules().size()) +
                           " rule" + (scenario_.rules().size() == 1 ? "" : "s");
        if (!scenario_.steps().empty())
            what += ", " + std::to_string(scenario_.steps().size()) + " step" + (scenario_.steps().size() == 1 ? "" : "s");
        if (const auto &s = scenario_.stream()) what += ", stream " + s->name + ": " + s->script.Describe(s->rate, s->speed);
        what += ")";
        listening_ = listener.address().Text();
        Log("aprotocol simulate: listening on " + listening_ + ", " + what);

        std::vector<pollfd> fds;
        while (!signals.Stopped()) {
            const double now = clock::Monotonic();
            for (auto &h : hosts_) Produce(*h, now);
            Reap();
            if (options_.serve > 0 && left_ >= options_.serve) break;
            if (options_.once && served_ > 0 && hosts_.empty()) break;

            fds.clear();
            const bool accepting = hosts_.size() < kMaxHosts && !(options_.once && served_ > 0);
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
        if (!options_.once) return signals.Interrupted() ? kInterrupted : kOk;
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
        if (junit && !WriteJunit(junit, scenario_.name(), *report_, clock::Monotonic() - began))
            throw ToolError(kUsage, std::string("cannot write the JUnit report: ") + std::strerror(errno));
        if (signals.Interrupted()) return kInterrupted;
        return passed ? kOk : kInput;
    }

private:
    bool Streaming(const Host &h) const { return h.stream && !h.stream->Done() && !h.closing && !h.eof; }

    void Send(Host &h, const std::string &text) {
        h.out.Push(text);
        ++h.sent;
        Log(h.Name() + " > " + Printable(text));
        // as the head unit sees it: what the application sends comes in
        Recorded(h, h.record.Record(capture::Dir::In, text));
    }

    // Each host has a file of its own, so that its conversation reads on
    // its own: FILE for host 1, then FILE.2 (before an extension:
    // s.log, s.2.log) and so on.
    std::string RecordingFor(long number) const {
        const std::string &f = options_.record;
        if (number == 1) return f;
        const std::size_t slash = f.rfind('/');
        const std::size_t dot = f.rfind('.');
        const bool ext = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
        const std::string n = "." + std::to_string(number);
        return ext ? f.substr(0, dot) + n + f.substr(dot) : f + n;
    }

    void StartRecording(Host &h) {
        if (options_.record.empty()) return;
        const std::string path = RecordingFor(h.number);
        if (const std::string what = Clobbers(options_, path); !what.empty()) {
            Log(h.Name() + ": not recorded: " + path + " is " + what);
            return;
        }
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
    void Recorded(Host &h, bool ok) {
        if (ok || !h.record.IsOpen()) return;
        Log(h.Name() + ": recording stopped: " + std::strerror(errno));
        h.record.Close();
    }

    // Everything that is due: held-back answers, lines of the stream, and
    // requests already read but not yet answered; each only while the
    // host's queue has room.
    void Produce(Host &h, double now) {
        if (h.gone) return;
        if (h.steps && !h.steps->Done()) {
            h.steps->Advance(now, [&h] { return h.out.Room() && !h.closing; });
            if (h.steps->Done() && options_.once && !h.closing) {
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

    void Requests(Host &h) {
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

    // Why a request gets no answer, in the words decode and host use for
    // the same fault; empty when it is a request.
    static std::string NoRequest(const std::string &line, JsonPtr &req, json_object *&idv) {
        if (std::string nul = NulByteWhy(line); !nul.empty()) return nul;
        Whole whole = ParseWholeText(line);
        if (whole.fault == Whole::Fault::TextAfter) return "text after the JSON value";
        if (!whole.Ok()) return std::string("not JSON (json-c: ") + whole.NotJsonWhy() + ")";
        req = std::move(whole.value);
        if (!json_object_is_type(req.get(), json_type_object))
            return std::string("not a JSON object but ") + JsonTypeWords(json_object_get_type(req.get()));
        if (!json_object_object_get_ex(req.get(), "Id", &idv)) return "no \"Id\" member";
        if (idv == nullptr) return "its \"Id\" is null";
        if (!json_object_is_type(idv, json_type_int))
            return std::string("its \"Id\" is ") + JsonTypeWords(json_object_get_type(idv)) + ", not an integer";
        return std::string();
    }

    void Request(Host &h, const std::string &line) {
        JsonPtr req;
        json_object *idv = nullptr;
        if (const std::string why = NoRequest(line, req, idv); !why.empty()) {
            Log(h.Name() + " < " + Printable(line) + ": " + Painted(stderr, Paint::Drop, why + ", no answer"));
            return;
        }
        const int id = json_object_get_int(idv);
        const Rule *rule = scenario_.RuleFor(id);
        Log(h.Name() + " < " + Printable(line) + (rule ? "" : ": no rule, no answer"));
        if (h.steps) h.steps->Received(req.get(), id, clock::Monotonic());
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

    void Write(Host &h) {
        if (h.gone) return;
        if (!h.out.Flush(h.fd))
            Leave(h, errno == EPIPE || errno == ECONNRESET ? std::string("disconnected")
                                                           : std::string("write failed: ") + std::strerror(errno));
    }

    void ReadFrom(Host &h, short revents) {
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

    void Leave(Host &h, const std::string &why) {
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
            if (options_.once && !report_) report_ = h.steps->outcomes();
        }
    }

    void Reap() {
        hosts_.remove_if([](const std::unique_ptr<Host> &h) { return h->gone; });
    }

    void AcceptAll(const ch::Listener &listener) {
        while (hosts_.size() < kMaxHosts && !(options_.once && served_ > 0)) {
            const int fd = listener.Accept();
            if (fd < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED)
                    Log(std::string("aprotocol simulate: accept failed: ") + std::strerror(errno));
                return;
            }
            auto h = std::make_unique<Host>(++served_, fd, options_);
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

    const SimulateOptions &options_;
    Scenario scenario_;
    std::list<std::unique_ptr<Host>> hosts_;
    std::string listening_;
    long served_ = 0;
    long left_ = 0;
    std::optional<std::vector<StepOutcome>> report_;  // --once: the host's steps
};

}  // namespace

int RunSimulate(const SimulateOptions &options) {
    if (!options.junit.empty() && !options.once) throw ToolError(kUsage, "--junit needs --once");
    std::optional<Scenario> sc;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> junit(nullptr, &std::fclose);
    try {
        sc.emplace(options.scenario.empty() ? Scenario::Default() : Scenario::FromFile(options.scenario));
        // A replayed capture holds its answers already: the default scenario's
        // rules would answer twice. A scenario named as well keeps its rules.
        if (!options.replay.empty()) {
            replay::Script script = replay::LoadFile(options.replay);
            if (script.texts.empty())
                throw ToolError(kInput, options.replay + " holds no in text to send (" + script.Describe(10, 1) + ")");
            sc->Replay(std::move(script), !options.scenario.empty());
        }
        if (!options.record.empty()) {
            if (const std::string what = Clobbers(options, options.record); !what.empty())
                throw ToolError(kUsage, "--record " + options.record + " is " + what + "; recording would overwrite it");
            capture::Recorder probe;  // a file that cannot be written is said now, not at the first host
            probe.Open(options.record);
        }
        // made before serving, so that a report that cannot be written is
        // known before the run
        if (!options.junit.empty()) {
            junit.reset(std::fopen(options.junit.c_str(), "w"));
            if (!junit) throw ToolError(kInput, "cannot write " + options.junit + ": " + std::strerror(errno));
        }
    } catch (const ToolError &e) {
        // with --once, 1 is the verdict of the steps alone
        if (options.once) throw ToolError(kUsage, e.what());
        throw;
    }
    if (options.rate > 0) sc->SetRate(options.rate);
    if (options.speed >= 0) sc->SetSpeed(options.speed);
    Simulator sim(options, std::move(*sc));
    return sim.Run(junit.get());
}

Command AddSimulate(CLI::App &tool) {
    auto o = std::make_shared<SimulateOptions>();
    CLI::App *simc = tool.add_subcommand(
        "simulate", "Play the navigation application on a socket: answer requests, stream a capture.");
    simc->add_option("--listen", o->listen, "unix:PATH, a PATH, or tcp:HOST:PORT (on a loopback address unless --allow-remote).")
        ->required()
        ->type_name("ADDRESS");
    simc->add_option("--scenario", o->scenario,
                     "Rules and stream in JSON lines (default: the built-in examples/default-scenario.jsonl).")
        ->type_name("FILE");
    simc->add_option("--rate", o->rate, "Lines per second of the stream's untimed lines, in place of the scenario's rate "
                     "(default: the scenario's; the built-in one's is 10); timed records keep their own gaps.")
        ->check(CLI::Range(0.001, 100000.0));
    simc->add_option("--replay", o->replay,
                     "Send each host the in texts of this capture at its own pace, in place of the scenario's "
                     "stream; without --scenario no rule answers (the capture holds its answers) (default: none).")
        ->type_name("FILE");
    simc->add_option("--speed", o->speed,
                     "Scale the stream's timing: 2 twice as fast, 0 as fast as the host reads (default 1).")
        ->check(CLI::Range(0.0, 1000.0));
    simc->add_option("--record", o->record,
                     "Record each host's conversation as a timed capture, seen from the host: FILE for the first "
                     "host, then FILE.2, FILE.3, ... (before an extension: s.2.log) (default: none).")
        ->type_name("FILE");
    simc->add_option("--max-line", o->maxLine,
                     "Longest request line in bytes; longer ones are skipped (default " +
                         std::to_string(o->maxLine) + ").")
        ->check(options::kLineBytes);
    simc->add_option("--max-queue", o->maxQueue,
                     "Bytes waiting for a host before its requests wait too (default " +
                         std::to_string(o->maxQueue) + ").")
        ->check(options::kQueueBytes);
    simc->add_flag("--allow-remote", o->allowRemote, "Listen on a TCP address that is not a loopback one (default: loopback only).");
    auto *serve = simc->add_option("--serve", o->serve, "Stop after this many hosts have come and gone (default: run until "
                                           "interrupted).")
        ->check(CLI::PositiveNumber);
    simc->add_flag("--once", o->once,
                   "Serve one host, run the scenario's steps and exit when they are through or the host leaves: "
                   "status 0 when every step passed, 1 when one failed or never ran, 2 for a usage or scenario "
                   "error (default: serve hosts until interrupted).")
        ->excludes(serve);
    // needs --once, checked by simulate itself: CLI11's "Needs:" column
    // would hide the description
    simc->add_option("--junit", o->junit, "With --once: write a JUnit XML report of the steps to this file (default: none).")
        ->type_name("FILE");
    simc->footer(
        "Log on standard error: one line per text received (<) and sent (>), per host that comes or goes, and\n"
        "per step's outcome. A scenario line is a rule, {\"on\": 40402, \"send\": {\"Id\":30402,\"Ret\":0}}\n"
        "(optional \"delay\" in seconds, \"close\": true), the stream, {\"stream\": \"drive.jsonl\", \"rate\": 10}\n"
        "(optional \"speed\", \"loop\", \"close\"; a timed capture's in records keep their own gaps), or a\n"
        "step, run in file order for each host: {\"send\": TEXT}, {\"expect\": WHAT, \"where\": {\"Member\": VALUE},\n"
        "\"within\": 5}, {\"expect_none\": WHAT, \"within\": 5}, {\"sleep\": SECONDS}, {\"replay\": \"capture.log\",\n"
        "\"speed\": 1}, each with an optional \"name\".\n"
        "\"$Key\" in an answer takes the request's member Key.");
    return {simc, [o] { return RunSimulate(*o); }};
}

}  // namespace aptool
