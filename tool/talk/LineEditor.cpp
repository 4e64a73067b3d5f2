#include "talk/LineEditor.h"


#include <stdexcept>

#if APROTOCOL_TOOL_PROMPT

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <readline/history.h>
#include <readline/readline.h>

namespace aptool {

namespace {

LineEditor *g_editor = nullptr;
constexpr int kHistoryLines = 1000;

}  // namespace

bool LineEditor::Wanted() { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

std::string LineEditor::DefaultHistoryFile() {
    const char *home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.aprotocol_history" : std::string();
}

LineEditor::LineEditor(const char *prompt, Completer complete, std::string historyFile)
    : prompt_(prompt), complete_(std::move(complete)), historyFile_(std::move(historyFile)) {
    g_editor = this;
    rl_instream = stdin;
    rl_outstream = stderr;
    rl_readline_name = "aprotocol";
    // The host's own handlers take Ctrl-C: the command ends with its summary.
    rl_catch_signals = 0;
    rl_change_environment = 0;
    rl_attempted_completion_function = &LineEditor::Complete;
    // the host's words are separated by blanks alone: "ret=" and
    // "info.szName" are one word each, and what follows "=" is a value
    // that nothing completes
    previousBreaks_ = rl_completer_word_break_characters;
    rl_completer_word_break_characters = " \t";
    using_history();
    stifle_history(kHistoryLines);
    if (!historyFile_.empty()) read_history(historyFile_.c_str());
    rl_callback_handler_install(prompt_.c_str(), &LineEditor::OnLine);
    shown_ = true;
}

LineEditor::~LineEditor() {
    Hide();
    rl_callback_handler_remove();
    if (!historyFile_.empty()) {
        write_history(historyFile_.c_str());
        history_truncate_file(historyFile_.c_str(), kHistoryLines);
    }
    rl_attempted_completion_function = nullptr;
    rl_completer_word_break_characters = previousBreaks_;
    g_editor = nullptr;
}

bool LineEditor::Read(std::vector<std::string> &lines) {
    if (!ended_) {
        // readline edits the line on the screen as it stands: put it back
        // first if it was taken off for what came from the peer meanwhile
        Show();
        rl_callback_read_char();
    }
    // After a line, readline has put up a fresh prompt at once; it leaves
    // the screen again for what the line's command prints.
    if (!done_.empty() || ended_) Hide();
    for (std::string &l : done_) lines.push_back(std::move(l));
    done_.clear();
    return !ended_;
}

void LineEditor::OnLine(char *line) {
    LineEditor &e = *g_editor;
    if (line == nullptr) {  // Ctrl-D
        e.ended_ = true;
        return;
    }
    if (*line != '\0') {
        const HIST_ENTRY *last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
        if (last == nullptr || std::strcmp(last->line, line) != 0) add_history(line);
    }
    e.done_.emplace_back(line);
    std::free(line);
}

void LineEditor::Hide() {
    if (!shown_) return;
    shown_ = false;
    rl_clear_visible_line();
    std::fflush(stderr);
}

void LineEditor::Show() {
    if (shown_ || ended_) return;
    std::fflush(stdout);
    shown_ = true;
    rl_forced_update_display();
}

char **LineEditor::Complete(const char *text, int start, int) {
    LineEditor &e = *g_editor;
    rl_attempted_completion_over = 1;  // no file names
    // the words before the one being completed
    std::vector<std::string> before;
    std::string w;
    for (int i = 0; i < start && rl_line_buffer[i]; ++i) {
        const char c = rl_line_buffer[i];
        if (c == ' ' || c == '\t') {
            if (!w.empty()) before.push_back(std::move(w));
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) before.push_back(std::move(w));
    // a KEY=VALUE being written: its value is the person's own
    if (std::strchr(text, '=') != nullptr) return nullptr;
    e.matching_ = e.complete_(before);
    if (e.matching_.empty()) return nullptr;
    // KEY= is followed by its value, not a blank
    rl_completion_append_character = e.matching_.front().back() == '=' ? '\0' : ' ';
    return rl_completion_matches(text, &LineEditor::NextMatch);
}

char *LineEditor::NextMatch(const char *text, int state) {
    LineEditor &e = *g_editor;
    if (state == 0) e.next_ = 0;
    const std::size_t n = std::strlen(text);
    while (e.next_ < e.matching_.size()) {
        const std::string &w = e.matching_[e.next_++];
        if (w.compare(0, n, text) == 0) return strdup(w.c_str());
    }
    return nullptr;
}

}  // namespace aptool

#else  // built without GNU readline (-DAPROTOCOL_PROMPT=OFF): commands are read as from a file

namespace aptool {

bool LineEditor::Wanted() { return false; }
std::string LineEditor::DefaultHistoryFile() { return {}; }
LineEditor::LineEditor(const char *, Completer, std::string) {
    throw std::logic_error("this build of the tool has no prompt");
}
LineEditor::~LineEditor() = default;
bool LineEditor::Read(std::vector<std::string> &) { return false; }
void LineEditor::Hide() {}
void LineEditor::Show() {}

}  // namespace aptool

#endif
