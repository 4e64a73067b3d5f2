/*
 * Runs the host's script: lines read from standard input become commands that send texts, wait for
 * messages or pause. The caller asks Blocked and then RunNext, which runs at most one line; wait,
 * expect and sleep do not block the thread but set blockedUntil_ and return. A check ends through
 * Received, through Blocked when its time is up, or through PeerLeft or Interrupted, and each of
 * these frees the script for its next command. When the conversation ends early, TakeNotRun
 * collects the commands left over and CutShort reports them.
 */
#include "talk/HostScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "bind/Builders.h"
#include "bind/Index.h"
#include "io/Clock.h"
#include "io/Signals.h"
#include "talk/HostWords.h"
#include "text/Colour.h"
#include "text/Error.h"
#include "text/Escape.h"
#include "text/OutputLine.h"

namespace aptool {

namespace {

// HelpText tells the user this default in the entry for wait, so the two must change together.
constexpr double kDefaultWait = 5;
// Commands not run, named one by one, at most.
constexpr long kMaxNotRun = 10;

// Words as a shell splits them: blanks separate; '...' is literal; "..."
// takes \" and \\; a backslash elsewhere keeps the next character.
std::vector<std::string> SplitWords(const std::string &line) {
    std::vector<std::string> words;
    std::string w;
    // Tells an empty word from no word: '' sets it without adding a character, so an empty
    // argument is kept. Quoted and plain pieces that touch join up, as a'b c'd gives the one word
    // "ab cd".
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
            // `i` is left on the closing quote, and the loop's own step moves past it.
            i = j;
        } else if (c == '\\' && i + 1 < line.size()) {
            // A backslash that ends the line has nothing to keep and falls through to the last
            // branch, as a plain character.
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
    // The empty text needs its own test, since strtod stops at once on the terminating NUL and
    // would pass it as 0. The range is written as a negation so that NaN, which fails both
    // comparisons, is refused too.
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
// This table decides which words are commands at all: Command refuses a verb that is not in it. A
// new entry also needs its branch there, or running it throws std::logic_error, which RunNext does
// not catch.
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
            // A usage that reaches the column stands on a line of its own: the one for expect
            // takes 37 characters with its indent, so its description starts below. Shorter ones
            // are padded to 26, and the cleared line makes later description lines start there as
            // well.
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

}  // namespace

void FlushDeliveries() {
    if (std::fflush(stdout) != 0) channel::EndIfOutputClosed(errno);
}

void HostVoice::Say(const std::string &line, bool failure) const {
    // Standard output is flushed first, so that deliveries already printed appear before this
    // line. `failure` changes only the colour.
    FlushDeliveries();
    const std::string text = "aprotocol host: " + line;
    std::fprintf(to_, "%s\n", failure ? Painted(to_, Paint::Failure, text).c_str() : text.c_str());
}

HostScript::HostScript(HostVoice &voice, std::size_t maxLine) : voice_(voice), commands_(maxLine) {}

std::vector<std::string> HostScript::CommandNames() {
    std::vector<std::string> names;
    for (const CommandHelp &c : Commands()) {
        const std::string u = c.usage;
        // For a usage without a blank, such as "quit", find gives npos and substr takes the whole
        // text.
        names.push_back(u.substr(0, u.find(' ')));
    }
    return names;
}

// Builder names as `build` takes them, without the prefix and with it.
std::vector<std::string> HostScript::BuilderNames() {
    // Two lists, so that all the bare names come before the first full one.
    std::vector<std::string> bare, full;
    for (const char *b : index::BuilderNames()) {
        if (index::OutboundByBuilder(b).front()->binding == nullptr) continue;  // the tool cannot call it
        full.emplace_back(b);
        bare.emplace_back(Bare(b));
    }
    bare.insert(bare.end(), full.begin(), full.end());
    return bare;
}

// `before` holds the words in front of the one being completed. For expect the first argument is
// offered identifiers and every later one the keys of the message named; wait gets nothing after
// its identifier.
std::vector<std::string> HostScript::Completions(const std::vector<std::string> &before) {
    if (before.empty()) return CommandNames();
    if (before.size() == 1 && before[0] == "build") return BuilderNames();
    if (before.size() == 1 && (before[0] == "wait" || before[0] == "expect")) return hostwords::Identifiers();
    if (before[0] != "expect") return {};
    try {
        // before[1] exists: a lone "expect" has returned above.
        return hostwords::Keys(hostwords::MessageId("expect", before[1]));
    } catch (const ToolError &) {
        return {};  // no message of the catalogue: no keys to offer
    }
}

// More than a question: the call that finds the time up also fails the running check or ends the
// sleep. A timeout is therefore noticed only when the caller asks again. A negative blockedUntil_
// means that nothing holds the script back.
bool HostScript::Blocked(double now) {
    if (blockedUntil_ < 0) return false;
    if (now < blockedUntil_) return true;
    if (check_) CheckFailed("");
    sleep_.reset();
    blockedUntil_ = -1;
    return false;
}

// True means that a line was used up, even one that was blank, too long or in error; false means
// that quit was met or that no line is ready.
bool HostScript::RunNext(const Send &send) {
    if (quit_) return false;
    std::string line;
    const channel::LineReader::Got got = commands_.Next(line);
    if (got == channel::LineReader::Got::None) return false;
    // Every line counts, blank and skipped ones too, so that "stdin:N" in the reports is the
    // line's number in the input.
    ++commandLine_;
    const std::string where = "stdin:" + std::to_string(commandLine_) + ": ";
    if (got == channel::LineReader::Got::TooLong) {
        voice_.Fail(where + "a command longer than " + std::to_string(commands_.maxLine()) + " bytes: skipped");
        return true;
    }
    // A command in error is reported and the script goes on with the next line.
    try {
        Command(line, send);
    } catch (const ToolError &e) {
        voice_.Fail(where + e.what());
    }
    return true;
}

void HostScript::Command(const std::string &line, const Send &send) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return;
    std::size_t verbEnd = line.find_first_of(" \t", first);
    if (verbEnd == std::string::npos) verbEnd = line.size();
    const std::string verb = line.substr(first, verbEnd - first);
    // only what the table lists runs, so its help and completion miss none
    const std::vector<std::string> names = CommandNames();
    if (std::find(names.begin(), names.end(), verb) == names.end())
        throw ToolError(kInput, "unknown command \"" + verb + "\" (help lists the commands)");
    // Handled before the line is split, so quotes, backslashes and inner blanks go out just as
    // typed. The 0 says that the identifier is not known.
    if (verb == "send") {
        const std::size_t text = line.find_first_not_of(" \t", verbEnd);
        if (text == std::string::npos) throw ToolError(kInput, "send: the text to send is missing");
        send(line.substr(text), 0);
        return;
    }
    std::vector<std::string> words = SplitWords(line);
    if (verb == "build") {
        if (words.size() < 2) throw ToolError(kInput, "build: NAME is missing (help lists the commands)");
        const std::vector<std::string> rest(words.begin() + 2, words.end());
        std::fflush(stdout);
        const Built built = BuildFromArgs(words[1], rest, voice_.to());  // a help, too, keeps standard output JSON
        if (built.text == nullptr) return;  // the builder's help was printed
        // Copied and freed before the send, because send may throw and the C string would then
        // leak.
        const std::string s(built.text);
        std::free(built.text);
        send(s, built.id);
    } else if (verb == "wait" || verb == "expect") {
        if (words.size() < 2 || (verb == "wait" && words.size() > 3))
            throw ToolError(kInput,
                            verb == "wait" ? "wait takes ID [SECONDS]" : "expect takes ID [KEY=VALUE ...] [SECONDS]");
        StartCheck(words);
    } else if (verb == "sleep") {
        if (words.size() != 2) throw ToolError(kInput, "sleep takes SECONDS");
        // Seconds throws on a bad number before anything is assigned, so a refused sleep does not
        // block.
        blockedUntil_ = clock::Monotonic() + Seconds(words[1], "sleep");
        sleep_ = "stdin:" + std::to_string(commandLine_) + ": sleep " + Printable(words[1]);
    } else if (verb == "quit") {
        quit_ = true;
    } else if (verb == "help") {
        std::fflush(stdout);
        std::fputs(HelpText().c_str(), voice_.to());
    } else {
        throw std::logic_error("the command \"" + verb + "\" is in the table but nothing runs it");
    }
}

// wait ID [SECONDS], expect ID [KEY=VALUE ...] [SECONDS]
void HostScript::StartCheck(const std::vector<std::string> &words) {
    const std::string &verb = words[0];
    expect::Check c;
    const int id = hostwords::MessageId(verb, words[1]);
    c.ids = {id};
    c.what = std::to_string(id);
    c.by = "the " + verb + " at stdin:" + std::to_string(commandLine_);
    Running r;
    r.command = verb + " " + words[1];  // as the reports name it: without the time
    double seconds = kDefaultWait;
    for (std::size_t i = 2; i < words.size(); ++i) {
        // For expect a word with = is a condition, cut at its first = so that the value may
        // contain more of them. Any other word must be the last and is the time: "expect 30402
        // ret=0 5" has one condition and 5 seconds, while "expect 30402 5 ret=0" is refused.
        const std::size_t eq = words[i].find('=');
        if (verb == "expect" && eq != std::string::npos) {
            if (eq == 0) throw ToolError(kInput, "expect: \"" + words[i] + "\" names no value before the =");
            const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
            hostwords::CheckKey(id, key);
            c.conditions.push_back(expect::Condition::Written(key, value));
            r.command += " " + Printable(key + "=" + value);
        } else if (i + 1 == words.size()) {
            seconds = Seconds(words[i], verb.c_str());
        } else {
            throw ToolError(kInput, verb == "wait" ? "wait takes ID [SECONDS]"
                                                   : "expect takes ID [KEY=VALUE ...] [SECONDS]; \"" + words[i] +
                                                         "\" is neither");
        }
    }
    // Noted now because the check is moved into the engine below, its conditions with it.
    r.anyValues = c.conditions.empty();
    r.line = commandLine_;
    r.started = clock::Monotonic();
    blockedUntil_ = r.started + seconds;
    // Nothing is stored until all words have been read, so an error above leaves no half-started
    // check. It must be stored before Begin, as a message in the backlog can pass the check at
    // once and the report reads check_.
    check_ = std::move(r);
    if (checks_.Begin(std::move(c), check_->started) != expect::Engine::Verdict::Passed) return;
    if (!check_->anyValues) {
        CheckPassed(checks_.DecidedAt());
        return;
    }
    voice_.Say("stdin:" + std::to_string(check_->line) + ": " + check_->command +
               ": passed (it had come before, <peer>:" + std::to_string(checks_.DecidedAt()) + ")");
    check_.reset();
    blockedUntil_ = -1;
}

void HostScript::Received(expect::Message m) {
    // The engine answers Passed only while a check runs, and check_ is set and cleared along with
    // it, so CheckPassed finds it there.
    if (checks_.Offer(std::move(m), clock::Monotonic()) == expect::Engine::Verdict::Passed)
        CheckPassed(checks_.DecidedAt());
}

// Only a check depends on the peer; a sleep is neither reported nor ended here.
void HostScript::PeerLeft() {
    if (check_) CheckFailed("the peer left first");
}

void HostScript::Interrupted() {
    if (check_) CheckFailed("stopped by a signal");
    if (sleep_) voice_.Say(*sleep_ + ": stopped by a signal", true);
    sleep_.reset();
    blockedUntil_ = -1;
}

// `line` is the peer's line, check_->line the script's: "stdin:3: wait 30402: passed (<peer>:12,
// after 0.42 s)".
void HostScript::CheckPassed(long line) {
    voice_.Say("stdin:" + std::to_string(check_->line) + ": " + check_->command + ": passed (<peer>:" +
               std::to_string(line) + ", after " + Fixed(clock::Monotonic() - check_->started, 2) + " s)");
    check_.reset();
    blockedUntil_ = -1;
}

// `why` empty: the time was up.
void HostScript::CheckFailed(const std::string &why) {
    // End does two things here: it words what came instead, and it closes the engine's check.
    // Without it the engine would go on matching messages for a check the script has already given
    // up.
    voice_.Fail("stdin:" + std::to_string(check_->line) + ": " + check_->command + ": " + checks_.End() +
                (why.empty() ? "" : " (" + why + ")"));
    check_.reset();
    blockedUntil_ = -1;
}

// May be called again as more input is read: the counts carry on, and the limit on named commands
// holds for all the calls together.
void HostScript::TakeNotRun() {
    std::string line;
    channel::LineReader::Got got;
    while (!QuitMet() && (got = commands_.Next(line)) != channel::LineReader::Got::None) {
        ++commandLine_;
        if (got == channel::LineReader::Got::TooLong) line = "(a command over the line limit)";
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (line.compare(first, 4, "quit") == 0 && line.find_first_not_of(" \t", first + 4) == std::string::npos) {
            quitNotRun_ = true;  // what follows it would not have run anyway
            break;
        }
        if (++notRun_ <= kMaxNotRun) {
            voice_.Say("stdin:" + std::to_string(commandLine_) + ": not run: " + Printable(line.substr(first)), true);
            ++notRunNamed_;
        }
    }
}

// With 13 commands left and 10 named, it says "and 3 more commands not run" and then fails the
// script with the full 13. When input was still open after the time to read it, the script fails
// even with a count of 0.
void HostScript::CutShort(const std::string &why, bool unknown) {
    const long count = notRun_;
    if (count == 0 && !unknown) return;  // the script was through
    if (count > notRunNamed_)
        voice_.Say("and " + std::to_string(count - notRunNamed_) + " more commands not run", true);
    std::string what = count ? std::to_string(count) + " command" + (count == 1 ? "" : "s") + " not run" : "";
    if (unknown) what += std::string(count ? ", and " : "") + "standard input had not ended";
    voice_.Fail("the script was cut short (" + why + "): " + what);
}

}  // namespace aptool
