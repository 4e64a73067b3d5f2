// Captured texts decoded: inbound texts through AProtocolParase with every
// callback registered, each delivery printed as one line on standard output;
// outbound texts checked against what their builders write and printed with
// their members; one line on standard error for every text that reached
// nothing, saying why. `decode` runs it over captures, `host` over the lines
// a peer sends.
#ifndef APROTOCOL_TOOL_TEXTDECODER_H
#define APROTOCOL_TOOL_TEXTDECODER_H

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bind/Bindings.h"
#include "decode/Reasons.h"
#include "io/Capture.h"
#include "text/IdList.h"

namespace aptool {

// Which lines are shown; the others are counted as filtered out.
struct DecodeFilter {
    IdList ids;                      // empty: every identifier
    IdList hidden;                   // not shown, whatever the rest says
    bool in = true, out = true;      // directions
    std::vector<std::string> names;  // handlers or builders, as the catalogue names them; empty: all

    // --id LIST and --dir in|out as given (empty: not given); throws
    // ToolError (usage) for what is neither.
    static DecodeFilter Parse(const std::string &ids, const std::string &dir);
    bool Active() const { return !ids.Empty() || !in || !out || !names.empty(); }
    bool Shows(capture::Dir d, int id) const {
        return (d == capture::Dir::In ? in : out) && (ids.Empty() || ids.Contains(id));
    }
};

// Where a text comes from in a timed capture: the record's time as
// written (empty for an untimed line) and its direction.
struct TextStamp {
    std::string_view clock;
    capture::Dir dir = capture::Dir::In;
};

class TextDecoder : public Delivery {
public:
    // Why a text reached nothing (Reasons.h: one set for every command).
    using Reason = aptool::Reason;
    using Filter = DecodeFilter;
    using Stamp = TextStamp;

    // Registers every callback and the debug hook while it lives. `text`:
    // the compact form; `showSource`: each delivery names its source.
    TextDecoder(bool text, bool showSource, Filter filter = {});
    ~TextDecoder() override;
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    struct Result {
        int id = 0;          // the text's "Id" as the dispatcher reads it, 0 without one
        int deliveries = 0;  // callback calls, or 1 for an outbound text shown
    };
    // One text of `len` bytes (NUL-terminated at text[len]), line `line` of
    // `source`.
    Result OneText(const char *text, std::size_t len, const std::string &source, long line, const Stamp &stamp = {});
    // One line of a capture (without its newline, NUL-terminated at
    // line[len]): blank and comment lines are skipped, records and untimed
    // texts decoded, malformed records dropped.
    Result OneLine(const char *line, std::size_t len, const std::string &source, long lineNo);
    // A line that never became a text (the line limit, a cut): counted as
    // read and dropped, and reported.
    void Dropped(Reason r, const std::string &why, const std::string &source, long line);
    // A line of a capture never read as one (over the limit): as Dropped,
    // but its direction is unknown, so no filter hides it.
    void Unread(Reason r, const std::string &why, const std::string &source, long line);
    // Lines read, delivered, dropped and filtered out (they add up), then
    // deliveries per handler and builder, drops per reason; on stderr.
    void Summary() const;

    // The names of the values that a text of identifier `id` delivers, as
    // printed; empty when no callback takes it.
    static std::vector<std::string> ValueNames(int id);

    // Called for each delivery, printed or filtered out, with its line,
    // identifier and values as a JSON object (whichever form is printed);
    // for an outbound text, with its members.
    using Listener = std::function<void(long line, int id, const std::string &values)>;
    void SetListener(Listener l) { listener_ = std::move(l); }
    // Called for each line of a capture as it is read, before it is decoded.
    using LineListener =
        std::function<void(const std::string &source, long lineNo, const capture::Line &l, std::string_view raw)>;
    void SetLineListener(LineListener l) { lineListener_ = std::move(l); }
    // Called for each drop (not for one filtered out), with decode's reason
    // and the text's identifier (0 when it has none).
    using DropListener = std::function<void(Reason r, int id, const std::string &why)>;
    void SetDropListener(DropListener l) { dropListener_ = std::move(l); }
    // Nothing printed: the listeners and the counts are the output.
    void SetQuiet() { quiet_ = true; }

    // What the summary says.
    struct Counts {
        long read = 0, delivered = 0, dropped = 0, filtered = 0;
        std::vector<std::pair<const char *, long>> names;  // handlers, then builders, in catalogue order
        long byReason[static_cast<int>(Reason::kCount)] = {};
    };
    Counts counts() const;

    Out &Begin(const char *registration) override;
    Out *AlsoJson() override { return json_.get(); }
    void End() override;

private:
    struct Row;
    static void Hook(const char *);
    const Row &RowOf(const char *registration);
    Result Inbound(const char *text, std::size_t len);
    Result Outbound(const char *text, std::size_t len);
    // Counts one line read and makes it the current one.
    void Read(const std::string &source, long line, const Stamp &stamp, bool undirected);
    void Drop(Reason r, const std::string &why);
    void Print(const Out &o);
    void Head(Out &o, const char *name, const std::string &kind);
    void Tail(Out &o) const;  // closes what Head opened
    bool Shown(int id, const char *name) const;
    bool DirShown() const;  // of the text being read
    // Which filter a line that is not shown counts under (filteredBy_).
    int FilteredBy(int id) const;

    const bool text_;
    const bool showSource_;
    const Filter filter_;
    std::string source_;
    bool undirected_ = false;  // the line's direction is unknown (a malformed record)
    long line_ = 0;
    Stamp stamp_;
    const char *current_ = nullptr;  // the text AProtocolParase is reading
    int id_ = 0;
    std::unique_ptr<Out> out_;
    std::unique_ptr<Out> json_;  // the values again, for the listener
    Listener listener_;
    LineListener lineListener_;
    DropListener dropListener_;
    bool quiet_ = false;
    std::string prefix_;
    const char *handler_ = nullptr;
    bool showThis_ = true;
    std::map<const char *, std::unique_ptr<Row>> rows_;
    long read_ = 0;
    long deliveredLines_ = 0;
    long filteredLines_ = 0;
    long filteredBy_[4] = {};  // direction, identifier, name, hidden
    int deliveriesThisLine_ = 0;
    int shownThisLine_ = 0;
    std::map<std::string, long> delivered_;
    long dropped_[static_cast<int>(Reason::kCount)] = {};
    static inline int hookCalls_ = 0;
};

}  // namespace aptool

#endif
