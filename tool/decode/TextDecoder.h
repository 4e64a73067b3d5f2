// Captured texts decoded: inbound texts through AProtocolParase with every
// callback registered, each delivery printed as one line on standard output;
// outbound texts checked against what their builders write and printed with
// their members; one line on standard error for every text that reached
// nothing, saying why. Whoever listens gets each line as one DecodedLine.
// `decode` runs it over captures, `report` listens to it, `host` runs it
// over the lines a peer sends.
#ifndef APROTOCOL_TOOL_TEXTDECODER_H
#define APROTOCOL_TOOL_TEXTDECODER_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bind/Bindings.h"
#include "decode/Decoded.h"
#include "decode/LinePrinter.h"
#include "decode/Reasons.h"
#include "decode/Tally.h"
#include "io/Capture.h"
#include "text/IdList.h"
#include "text/ValueTree.h"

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
    bool ShowsDir(capture::Dir d) const { return d == capture::Dir::Out ? out : in; }
    // The whole rule for a text of identifier `id` made or taken by `name`.
    bool Passes(capture::Dir d, int id, const char *name) const;
    // Which filter hides a text that does not pass (Tally::Filter).
    int HiddenBy(capture::Dir d, int id) const;
};

// Where a text comes from in a timed capture: the record's time as
// written (empty for an untimed line) and in seconds, and its direction.
struct TextStamp {
    std::string_view clock;
    capture::Dir dir = capture::Dir::In;
    double time = 0;
};

class TextDecoder : private Receiver {
public:
    // Why a text reached nothing (Reasons.h: one set for every command).
    using Reason = aptool::Reason;
    using Filter = DecodeFilter;
    using Stamp = TextStamp;

    // Registers every callback and the debug hook while it lives. `text`:
    // the compact form; `showSource`: each delivery names its source.
    TextDecoder(bool text, bool showSource, Filter filter = {});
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

    // Called with every line, shown or filtered out, once it is decoded and
    // before it is printed; a listener has every text decoded, also of a
    // direction not shown.
    using Listener = std::function<void(const DecodedLine &)>;
    void Listen(Listener l) { listener_ = std::move(l); }
    // Nothing printed: the listener and the counts are the output.
    void SetQuiet() {
        quiet_ = true;
        tree_.SetMarking(false);
    }

    using Counts = Tally::Counts;
    Counts counts() const { return tally_.counts(); }
    // The counts handed from one decoder's process to another's (Tally::Saved).
    std::string SavedCounts() const { return tally_.Saved(); }
    bool AddCounts(const std::string &saved) { return tally_.Add(saved); }

private:
    // What the tool's callback for one binding stands for.
    struct Binding {
        const char *handler = nullptr;
        int id = 0;  // when the handler has only one identifier, else 0: read from the text
        std::size_t slot = 0;
    };
    struct Call {
        std::size_t binding, values;
    };

    ValueTree &Tree() override { return tree_; }
    void Received(std::size_t binding, std::size_t values) override { calls_.push_back({binding, values}); }
    void Routed() override { routed_ = true; }

    // Starts line `line` of `source`; `counted`: it is a message read.
    void Begin(std::string_view source, long line, std::string_view raw, const Stamp &stamp, bool undirected,
               bool counted);
    Result Text(const char *text, std::size_t len);
    Result Inbound(const char *text);
    Result Outbound(const char *text, std::size_t len);
    // The line reached nothing: counted, or filtered out when the filters
    // can place it and do not show it.
    void Reject(Reason r, std::string why);
    // Counts the deliveries of the line and whether it is shown.
    void Delivered(int id);
    // Hands the line to the listener, then prints it.
    void Finish();

    const Filter filter_;
    LinePrinter printer_;
    Tally tally_;
    std::vector<Binding> bindings_;  // by place in InboundTable()
    ValueTree tree_;
    std::vector<Call> calls_;  // of the text being decoded
    bool routed_ = false;
    DecodedLine line_;
    Listener listener_;
    bool quiet_ = false;
    Receiving receiving_{*this};  // last: the callbacks reach a decoder that is whole
};

}  // namespace aptool

#endif
