/*
 * Turns captured lines into decoded ones: delivered, dropped or skipped, then counted, shown to a
 * listener and printed. Begin resets the one shared line_ and the value tree, Text sends the text
 * to Inbound or Outbound by its direction, and either Delivered or Reject applies the filters and
 * counts the line. Finish comes last, when line_ is complete. Inbound texts go through the
 * library, whose callbacks leave their calls in calls_; outbound ones are checked against what
 * their builder writes.
 */
#include "decode/TextDecoder.h"

#include <json-c/json.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "bind/Index.h"
#include "decode/Outbound.h"
#include "text/Error.h"
#include "text/Json.h"

namespace aptool {

namespace ob = aptool::outbound;

// A NULL name, from an identifier without a handler or builder, passes only when no names are
// asked for.
bool DecodeFilter::Passes(capture::Dir d, int id, const char *name) const {
    if (!ShowsDir(d)) return false;
    if (hidden.Contains(id)) return false;
    if (!ids.Empty() && !ids.Contains(id)) return false;
    if (names.empty()) return true;
    for (const std::string &n : names)
        if (name && n == name) return true;
    return false;
}

// For a line that Passes has refused: it repeats the tests in the same order and names the first
// that fails, leaving kNames when none of the others does. An identifier in --hide that is also
// outside --id counts as hidden.
int DecodeFilter::HiddenBy(capture::Dir d, int id) const {
    if (!ShowsDir(d)) return Tally::kDirection;
    if (hidden.Contains(id)) return Tally::kHidden;
    return !ids.Empty() && !ids.Contains(id) ? Tally::kIds : Tally::kNames;
}

DecodeFilter DecodeFilter::Parse(const std::string &ids, const std::string &dir) {
    DecodeFilter filter;
    if (!ids.empty()) filter.ids = IdList::Parse(ids);
    if (!dir.empty()) {
        filter.in = dir == "in";
        filter.out = dir == "out";
        // Any other word leaves both flags false, which is how it is recognised here.
        if (!filter.in && !filter.out) throw ToolError(kUsage, "--dir takes in or out, not \"" + dir + "\"");
    }
    return filter;
}

TextDecoder::TextDecoder(bool text, bool showSource, Filter filter)
    : filter_(std::move(filter)), printer_(text, showSource) {
    tree_.SetMarking(text);  // the text form leaves defaults out
    // each binding's handler, and its identifier when it has only one
    for (const InboundEntry &e : InboundTable()) {
        Binding b;
        b.handler = e.registration;
        int ids = 0;
        // ids counts the changes of identifier among the registration's rows. Rows with 7 and 9
        // make it 2, so b.id goes back to 0 and Inbound has to read the identifier from the text;
        // two rows with 7 make it 1 and b.id stays 7.
        for (const index::In *in : index::InboundByRegistration(e.registration)) {
            b.handler = in->row->handler;
            if (in->row->id != 0 && in->row->id != b.id) {
                b.id = in->row->id;
                ++ids;
            }
        }
        if (ids != 1) b.id = 0;
        b.slot = tally_.SlotOf(b.handler);
        // Inbound indexes bindings_ with a call's binding number, so the entries must stay in
        // InboundTable's order, one for each.
        bindings_.push_back(b);
    }
}

std::vector<std::string> TextDecoder::ValueNames(int id) { return index::ValueNames(id); }

// line_ is reused from line to line, so what an earlier line left must be cleared here.
// `undirected` keeps the direction filter from hiding a drop; `counted` false leaves the line out
// of the lines read.
void TextDecoder::Begin(std::string_view source, long line, std::string_view raw, const Stamp &stamp,
                        bool undirected, bool counted) {
    if (counted) tally_.Read();
    DecodedLine &l = line_;
    l.kind = DecodedLine::Kind::Skipped;
    l.source = source;
    l.line = line;
    l.raw = raw;
    l.clock = stamp.clock;
    l.time = stamp.time;
    l.dir = stamp.dir;
    l.undirected = undirected;
    l.id = 0;
    l.deliveries.clear();
    l.drop.why.clear();
    l.shown = true;
    tree_.Clear();
}

// The listener also gets skipped lines and those the filters hide; the printer gets neither.
void TextDecoder::Finish() {
    if (listener_) listener_(line_);
    if (!quiet_ && line_.shown && line_.kind != DecodedLine::Kind::Skipped) printer_.Print(line_);
}

void TextDecoder::Reject(Reason r, std::string why) {
    DecodedLine &l = line_;
    l.kind = DecodedLine::Kind::Dropped;
    l.drop.reason = r;
    l.drop.why = std::move(why);
    // a drop the filters can place (its identifier is known) and do not ask for
    const char *name = nullptr;
    if (l.dir == capture::Dir::In) {
        if (const index::In *in = index::InboundById(l.id)) name = in->row->handler;
    } else if (const index::Out *out = index::OutboundById(l.id)) {
        name = out->row->builder;
    }
    // With identifier 0 only the direction can hide a drop, so a text that is not JSON still shows
    // up under --id or --handler. A line is counted as filtered or as dropped, not both, which
    // keeps the summary's totals adding up.
    if ((!l.undirected && !filter_.ShowsDir(l.dir)) || (l.id != 0 && !filter_.Passes(l.dir, l.id, name))) {
        l.shown = false;
        tally_.Filtered(filter_.HiddenBy(l.dir, l.id));
    } else {
        tally_.Dropped(r);
    }
    Finish();
}

// One shown delivery is enough to show the line: with two handlers called and --handler naming
// one, the line counts as delivered and the other delivery is only marked hidden. Finish is left
// to the caller, which first counts the deliveries by name.
void TextDecoder::Delivered(int id) {
    DecodedLine &l = line_;
    l.kind = DecodedLine::Kind::Delivered;
    l.id = id;
    l.shown = false;
    for (Delivery &d : l.deliveries) {
        d.shown = filter_.Passes(l.dir, id, d.name);
        l.shown = l.shown || d.shown;
    }
    if (l.shown)
        tally_.DeliveredLine();
    else
        tally_.Filtered(filter_.HiddenBy(l.dir, id));
}

void TextDecoder::Dropped(Reason r, const std::string &why, const std::string &source, long line) {
    Begin(source, line, {}, {}, false, true);  // a line a peer sent: inbound
    Reject(r, why);
}

void TextDecoder::Unread(Reason r, const std::string &why, const std::string &source, long line) {
    Begin(source, line, {}, {}, true, true);
    Reject(r, why);
}

TextDecoder::Result TextDecoder::Inbound(const char *text) {
    // The library's parse is the only one of a text that reaches a callback
    // of one identifier: the identifier comes from the binding. The tool
    // reads a text itself, once, only for what the delivery leaves unknown:
    // the identifier of a handler of several, or why it reached nothing.
    calls_.clear();
    // Cleared with calls_ before the library runs, or an earlier text's result would be taken for
    // this one's.
    routed_ = false;
    AProtocolParase(text);
    std::optional<InboundRead> read;
    if (calls_.empty()) {
        read.emplace(text);
        line_.id = read->id.id;
        aptool::Drop d = InboundDrop(text, *read, routed_);
        Reject(d.reason, std::move(d.why));
        return {line_.id, 0};
    }
    int id = 0;
    for (const Call &c : calls_) {
        const Binding &b = bindings_[c.binding];
        if (b.id != 0) {
            id = b.id;
        } else if (id == 0) {
            // Parsed at most once, however many calls came from handlers of several identifiers.
            if (!read) read.emplace(text);
            id = read->id.id;
        }
        line_.deliveries.push_back({b.handler, tree_.At(c.values), true});
    }
    Delivered(id);
    for (std::size_t i = 0; i < calls_.size(); ++i)
        if (line_.deliveries[i].shown) tally_.Delivered(bindings_[calls_[i].binding].slot);
    Finish();
    // Counts the callbacks reached, including those the filters hide.
    return {id, static_cast<int>(calls_.size())};
}

namespace {

// The members of a checked outbound text but its "Id": integers, numbers
// and texts, the names the document's own.
void PutMembers(ValueTree &t, json_object *root) {
    // Relies on CheckText having accepted the text: the values are then integers, reals or texts,
    // so the default case can only meet a string. The string's length is passed along with it.
    t.BeginObject();
    json_object_object_foreach(root, key, val) {
        if (std::strcmp(key, "Id") == 0) continue;
        t.Key(key);
        switch (json_object_get_type(val)) {
            case json_type_int: t.Int(json_object_get_int64(val)); break;
            case json_type_double: t.Real(json_object_get_double(val)); break;
            default: t.Text(json_object_get_string(val), static_cast<std::size_t>(json_object_get_string_len(val)));
        }
    }
    t.EndObject();
}

}  // namespace

TextDecoder::Result TextDecoder::Outbound(const char *text, std::size_t len) {
    json_object *parsed = nullptr;
    const ob::Verdict v = ob::CheckText(text, len, &parsed);
    const JsonPtr root(parsed);  // the members' names live as long as it does
    line_.id = v.id;
    if (!v.ok) {
        Reject(v.reason, v.why);
        return {v.id, 0};
    }
    PutMembers(tree_, root.get());
    line_.deliveries.push_back({v.message->builder, tree_.At(0), true});
    Delivered(v.id);
    if (line_.shown) tally_.Delivered(tally_.SlotOf(v.message->builder));
    Finish();
    return {v.id, line_.shown ? 1 : 0};
}

// text[len] must be a NUL, since Inbound gets the pointer without a length and CheckText asks for
// it. With a listener, a text of the hidden direction is decoded all the same, and Delivered or
// Reject then counts it under kDirection as here.
TextDecoder::Result TextDecoder::Text(const char *text, std::size_t len) {
    // a direction not shown is not even parsed, unless someone listens
    if (!filter_.ShowsDir(line_.dir) && !listener_) {
        tally_.Filtered(Tally::kDirection);
        return {};
    }
    if (std::string nul = NulByteWhy(std::string_view(text, len)); !nul.empty()) {
        // The library takes a C string: it would read only the part before
        // the NUL, which is not the text that came.
        Reject(Reason::NulByte, std::move(nul));
        return {};
    }
    return line_.dir == capture::Dir::Out ? Outbound(text, len) : Inbound(text);
}

TextDecoder::Result TextDecoder::OneText(const char *text, std::size_t len, const std::string &source, long line,
                                         const Stamp &stamp) {
    Begin(source, line, std::string_view(text, len), stamp, false, true);
    return Text(text, len);
}

TextDecoder::Result TextDecoder::OneLine(const char *line, std::size_t len, const std::string &source, long lineNo) {
    const std::string_view raw(line, len);
    const capture::Line l = capture::Parse(raw);
    switch (l.kind) {
        case capture::Line::Kind::Skip:
            Begin(source, lineNo, raw, {}, false, false);
            Finish();
            return {};
        case capture::Line::Kind::Malformed:
            // No direction could be read and the identifier is 0, so no filter can hide a
            // malformed record.
            Begin(source, lineNo, raw, {}, true, true);
            Reject(Reason::Malformed, l.why);
            return {};
        case capture::Line::Kind::Untimed:
            Begin(source, lineNo, raw, {}, false, true);
            return Text(l.text.data(), l.text.size());
        case capture::Line::Kind::Timed:
            Begin(source, lineNo, raw, {l.clock, l.dir, l.time}, false, true);
            return Text(l.text.data(), l.text.size());
    }
    return {};
}

void TextDecoder::Summary() const { tally_.Summary(filter_); }

}  // namespace aptool
