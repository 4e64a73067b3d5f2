// The reference host's prompt when a person types the commands: line
// editing, history and completion (GNU readline's callback interface),
// driven a key at a time from the host's poll loop, so that what arrives
// meanwhile is printed without breaking the line being typed: the loop
// takes the prompt and the line off the screen before it prints (Hide) and
// puts them back before it waits again (Show). A build without readline
// (-DAPROTOCOL_PROMPT=OFF) never wants it.
#ifndef APROTOCOL_TOOL_LINEEDITOR_H
#define APROTOCOL_TOOL_LINEEDITOR_H

#include <functional>
#include <string>
#include <vector>

namespace aptool {

class LineEditor {
public:
    // Whether a person is there: standard input and standard error (where
    // the prompt goes, so that standard output stays deliveries only) are
    // terminals.
    static bool Wanted();

    // The words that may stand where a word is being completed, given the
    // words of the line before it.
    using Completer = std::function<std::vector<std::string>(const std::vector<std::string> &before)>;

    // `complete` offers the words for Tab; one that ends in "=" takes no
    // blank after it. History is read from and saved to `historyFile` (none
    // when empty). One editor at a time.
    LineEditor(const char *prompt, Completer complete, std::string historyFile);
    ~LineEditor();
    LineEditor(const LineEditor &) = delete;
    LineEditor &operator=(const LineEditor &) = delete;

    // Call when standard input is readable: takes what the terminal sent;
    // lines that were ended with Enter are appended to `lines`. False once
    // the input has ended (Ctrl-D on an empty line).
    bool Read(std::vector<std::string> &lines);

    // Before printing: the prompt and the line being typed leave the screen.
    void Hide();
    // Before waiting: they come back, the cursor where it was.
    void Show();

    // ~/.aprotocol_history, or empty without a HOME.
    static std::string DefaultHistoryFile();

private:
    static void OnLine(char *line);
    static char **Complete(const char *text, int start, int end);
    static char *NextMatch(const char *text, int state);

    std::string prompt_;
    Completer complete_;
    std::string historyFile_;
    std::vector<std::string> done_;  // lines ended since the last Read
    bool ended_ = false;
    bool shown_ = false;
    std::vector<std::string> matching_;  // the words of the completion under way
    std::size_t next_ = 0;
    const char *previousBreaks_ = nullptr;  // readline's word breaks before the editor
};

}  // namespace aptool

#endif
