// Host command fuzzer: every input is what a person or a file gives the
// reference host on standard input, a line or a few. The script runs each
// command as the host's loop would (until a wait, an expect or a sleep
// holds it), then a text comes from the peer (the input itself as its
// values), the peer leaves and the commands not run are named. Besides the
// sanitizers, the harness checks what the script promises: no command
// escapes as an exception, each line fails at most once, every text sent
// is one line and a send sends the rest of its line as it is, and the
// prompt's completion of every prefix of the line's words throws nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/Clock.h"
#include "talk/HostScript.h"
#include "Touch.h"

namespace {

// What the script says goes nowhere: a fuzzer's output is its findings.
std::FILE *Sink() {
    static std::FILE *f = std::fopen("/dev/null", "w");
    return f;
}

// The line's words split at blanks, as the prompt splits them.
std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

// What a send command of `line` sends: the rest of the line after "send"
// and its blanks; none when it is no send.
bool SendOf(const std::string &line, std::string *text) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 4, "send") != 0) return false;
    const std::size_t gap = first + 4;
    if (gap >= line.size() || (line[gap] != ' ' && line[gap] != '\t')) return false;
    const std::size_t rest = line.find_first_not_of(" \t", gap);
    if (rest == std::string::npos) return false;
    *text = line.substr(rest);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    aptool::HostVoice voice(Sink());
    aptool::HostScript script(voice, 4096);
    std::vector<std::string> sent;
    const aptool::HostScript::Send send = [&](const std::string &t, int) {
        if (t.find('\n') != std::string::npos) fz::Fault("a text to send holds a newline");
        sent.push_back(t);
    };
    script.input().Feed(input);
    if (!input.empty() && input.back() != '\n') script.input().Feed("\n");
    int lines = 0;
    try {
        while (!script.Blocked(aptool::clock::Monotonic()) && script.RunNext(send)) {
            ++lines;
            if (voice.failures() > lines) fz::Fault("a line failed more than once");
        }
        script.Received({1, 30402, input});
        script.PeerLeft();
        script.TakeNotRun();
        script.CutShort("the fuzzer stops", false);
    } catch (const std::exception &e) {
        fz::g_context = e.what();
        fz::Fault("a command escaped as an exception");
    }
    std::string text;
    if (input.find('\n') == std::string::npos && SendOf(input, &text) && text.size() < 4096 &&
        (sent.size() != 1 || sent[0] != text))
        fz::Fault("a send did not send the rest of its line as it is");
    const std::vector<std::string> words = Words(input.substr(0, input.find('\n')));
    for (std::size_t n = 0; n <= words.size() && n < 8; ++n)
        (void)aptool::HostScript::Completions(std::vector<std::string>(words.begin(), words.begin() + n));
    return 0;
}
