#include "decode/TextDecoder.h"

#include <fcntl.h>
#include <json-c/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bind/Catalogue.h"
#include "decode/Outbound.h"
#include "io/Signals.h"
#include "text/Colour.h"
#include "text/LogSink.h"

namespace aptool {

namespace cat = aprot::catalogue;
namespace ob = aptool::outbound;

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

const cat::Inbound *InboundRowOf(int id) {
    if (id == 0) return nullptr;  // the host-only rows carry 0
    for (const cat::Inbound &r : cat::kInbound)
        if (r.id == id) return &r;
    return nullptr;
}

const InboundEntry *EntryOf(const char *registration) {
    for (const InboundEntry &e : InboundTable())
        if (std::strcmp(e.registration, registration) == 0) return &e;
    return nullptr;
}

// A record's seconds as a JSON number: the digits as written, without
// leading zeros (which JSON does not allow).
std::string_view JsonClock(std::string_view clock) {
    while (clock.size() > 1 && clock[0] == '0' && clock[1] != '.') clock.remove_prefix(1);
    return clock;
}

}  // namespace

// What a registration function's callback stands for: its handler, and the
// identifier when the handler has only one (else 0: read from the text).
struct TextDecoder::Row {
    const char *handler = nullptr;
    int id = 0;
};

TextDecoder::TextDecoder(bool text, bool showSource, Filter filter)
    : text_(text), showSource_(showSource), filter_(std::move(filter)) {
    for (const InboundEntry &e : InboundTable()) e.install();
    AProtocolDebugCbReg(&TextDecoder::Hook);
    CurrentDelivery() = this;
}

TextDecoder::~TextDecoder() {
    CurrentDelivery() = nullptr;
    AProtocolDebugCbReg(nullptr);
}

const TextDecoder::Row &TextDecoder::RowOf(const char *registration) {
    std::unique_ptr<Row> &r = rows_[registration];
    if (!r) {
        r = std::make_unique<Row>();
        r->handler = registration;
        int ids = 0;
        for (const cat::Inbound &c : cat::kInbound) {
            if (std::strcmp(c.registration, registration) != 0) continue;
            r->handler = c.handler;
            if (c.id != 0 && c.id != r->id) {
                r->id = c.id;
                ++ids;
            }
        }
        if (ids != 1) r->id = 0;
    }
    return *r;
}

bool TextDecoder::DirShown() const { return stamp_.dir == capture::Dir::Out ? filter_.out : filter_.in; }

bool TextDecoder::Shown(int id, const char *name) const {
    if (!DirShown()) return false;
    if (filter_.hidden.Contains(id)) return false;
    if (!filter_.ids.Empty() && !filter_.ids.Contains(id)) return false;
    if (filter_.names.empty()) return true;
    for (const std::string &n : filter_.names)
        if (name && n == name) return true;
    return false;
}

int TextDecoder::FilteredBy(int id) const {
    if (!DirShown()) return 0;
    if (filter_.hidden.Contains(id)) return 3;
    return !filter_.ids.Empty() && !filter_.ids.Contains(id) ? 1 : 2;
}

void TextDecoder::Tail(Out &o) const {
    if (text_) {
        o.EndBare();
    } else {
        o.EndObject();  // the values or members
        o.EndObject();  // the line's
    }
}

void TextDecoder::Head(Out &o, const char *name, const std::string &kind) {
    const bool timed = !stamp_.clock.empty();
    if (text_) {
        prefix_ = (showSource_ ? source_ + ":" : std::string()) + std::to_string(line_) + ": ";
        if (timed) {
            prefix_ += JsonClock(stamp_.clock);
            prefix_ += " ";
            prefix_ += capture::DirName(stamp_.dir);
            prefix_ += " ";
        }
        prefix_ += Painted(stdout, Paint::Id, std::to_string(id_)) + " " + name;
        o.BeginBare();
        return;
    }
    o.BeginObject();
    if (showSource_) {
        o.Key("file");
        o.Text(source_);
    }
    o.Key("line");
    o.Int(line_);
    if (timed) {
        // the seconds as written: a double would round the ninth decimal
        o.Key("time");
        o.Number(JsonClock(stamp_.clock));
        o.Key("dir");
        o.Text(std::string_view(capture::DirName(stamp_.dir)));
    }
    o.Key("id");
    o.Int(id_);
    o.Key(kind);
    o.Text(name, std::strlen(name));
    o.Key(kind == "handler" ? "values" : "members");
    o.BeginObject();
}

Out &TextDecoder::Begin(const char *registration) {
    const Row &row = RowOf(registration);
    handler_ = row.handler;
    if (row.id != 0) {
        id_ = row.id;
    } else if (id_ == 0 && current_ != nullptr) {
        // a handler of several identifiers: the text says which
        json_object *root = json_tokener_parse(current_);
        json_object *idv = nullptr;
        if (root && json_object_is_type(root, json_type_object) && json_object_object_get_ex(root, "Id", &idv))
            id_ = json_object_get_int(idv);
        json_object_put(root);
    }
    showThis_ = Shown(id_, handler_);
    out_ = std::make_unique<Out>(text_ ? Out::Form::Text : Out::Form::Json);
    Head(*out_, handler_, "handler");
    json_.reset();
    if (listener_) {
        json_ = std::make_unique<Out>(Out::Form::Json);
        json_->BeginObject();
    }
    return *out_;
}

void TextDecoder::Print(const Out &o) {
    if (quiet_) {
        prefix_.clear();
        return;
    }
    std::string line = prefix_;
    if (text_ && !o.str().empty()) line += ' ';
    line += o.str();
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) channel::EndIfOutputClosed(errno);
    prefix_.clear();
}

void TextDecoder::End() {
    Out &o = *out_;
    Tail(o);
    ++deliveriesThisLine_;
    if (json_) {
        json_->EndObject();
        listener_(line_, id_, json_->str());
        json_.reset();
    }
    if (!showThis_) return;
    Print(o);
    ++delivered_[handler_];
    ++shownThisLine_;
}

void TextDecoder::Hook(const char *) { ++hookCalls_; }

std::vector<std::string> TextDecoder::ValueNames(int id) {
    std::vector<std::string> names;
    if (id == 0) return names;
    for (const cat::Inbound &r : cat::kInbound) {
        if (r.id != id) continue;
        for (std::string &n : SplitNames(r.values))
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
    }
    return names;
}

void TextDecoder::Drop(Reason r, const std::string &why) {
    // a drop the filters can place (its identifier is known) and do not ask for
    const cat::Inbound *in = stamp_.dir == capture::Dir::In ? InboundRowOf(id_) : nullptr;
    const ob::Message *out = stamp_.dir == capture::Dir::Out ? ob::ById(id_) : nullptr;
    if ((!undirected_ && !DirShown()) || (id_ != 0 && !Shown(id_, in ? in->handler : out ? out->builder : nullptr))) {
        ++filteredLines_;
        ++filteredBy_[FilteredBy(id_)];
        return;
    }
    ++dropped_[static_cast<int>(r)];
    if (dropListener_) dropListener_(r, id_, why);
    if (quiet_) return;
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%ld: %s %s\n", source_.c_str(), line_, Painted(stderr, Paint::Drop, "dropped:").c_str(),
                 why.c_str());
}

void TextDecoder::Read(const std::string &source, long line, const Stamp &stamp, bool undirected) {
    ++read_;
    source_ = source;
    line_ = line;
    stamp_ = stamp;
    undirected_ = undirected;
    id_ = 0;
}

void TextDecoder::Dropped(Reason r, const std::string &why, const std::string &source, long line) {
    Read(source, line, {}, false);  // a line a peer sent: inbound
    Drop(r, why);
}

void TextDecoder::Unread(Reason r, const std::string &why, const std::string &source, long line) {
    Read(source, line, {}, true);
    Drop(r, why);
}

TextDecoder::Result TextDecoder::Inbound(const char *text, std::size_t len) {
    (void)len;
    // The library's parse is the only one of a text that reaches a callback:
    // the identifier comes from the handler's row. A text that reaches none
    // is read again to tell why.
    deliveriesThisLine_ = 0;
    shownThisLine_ = 0;
    hookCalls_ = 0;
    current_ = text;
    AProtocolParase(text);
    current_ = nullptr;
    if (deliveriesThisLine_ != 0) {
        if (shownThisLine_ != 0) {
            ++deliveredLines_;
        } else {
            ++filteredLines_;
            ++filteredBy_[FilteredBy(id_)];
        }
        return {id_, deliveriesThisLine_};
    }

    json_tokener_error err = json_tokener_success;
    json_object *root = json_tokener_parse_verbose(text, &err);
    json_object *idv = nullptr;
    const bool isObject = root && json_object_is_type(root, json_type_object);
    const bool hasId = isObject && json_object_object_get_ex(root, "Id", &idv) && idv != nullptr;
    id_ = hasId ? json_object_get_int(idv) : 0;
    std::string why;
    Reason r;
    if (root == nullptr && err == json_tokener_success) {
        // json-c gives NULL for the text "null" as well
        r = Reason::NotObject;
        why = "not a JSON object but null";
    } else if (root == nullptr && std::strncmp(text, kByteOrderMark, 3) == 0) {
        r = Reason::NotJson;
        why = "not JSON: the line starts with a UTF-8 byte-order mark (EF BB BF), which JSON texts do not carry; "
              "save the capture without it";
    } else if (root == nullptr) {
        r = Reason::NotJson;
        why = std::string("not JSON (json-c: ") + json_tokener_error_desc(err) + ")";
    } else if (!isObject) {
        r = Reason::NotObject;
        why = std::string("not a JSON object but ") + JsonTypeWords(json_object_get_type(root));
    } else if (!hasId) {
        r = Reason::NoId;
        why = json_object_object_get_ex(root, "Id", nullptr) ? "its \"Id\" is null" : "no \"Id\" member";
    } else if (const cat::Inbound *row = InboundRowOf(id_)) {
        const InboundEntry *e = EntryOf(row->registration);
        json_object *m = nullptr;
        if (e && e->needs && !(json_object_object_get_ex(root, e->needs, &m) && m != nullptr)) {
            r = Reason::MissingMember;
            why = "message " + std::to_string(id_) + " needs the member \"" + e->needs + "\", which is " +
                  (json_object_object_get_ex(root, e->needs, nullptr) ? "null" : "missing");
        } else {
            r = Reason::NoCallback;
            why = std::string(row->handler) + " called no callback" +
                  (e ? "" : " (the tool has no callback for " + std::string(row->registration) + " yet)");
        }
    } else {
        r = Reason::NoHandler;
        why = "no handler for the identifier " + std::to_string(id_);
        if (id_ >= 40000 && id_ <= 40999) why += " (an outbound identifier)";
    }
    if (r == Reason::NoId || r == Reason::NotJson || r == Reason::NotObject) {
        // the dispatcher shows only routed texts to the debug hook
        if (hookCalls_ != 0) why += " (yet the debug hook saw it)";
    }
    json_object_put(root);
    Drop(r, why);
    return {id_, 0};
}

namespace {

// One member of a checked outbound text: an integer, a number or a text.
void Member(Out &o, json_object *val) {
    switch (json_object_get_type(val)) {
        case json_type_int: o.Int(json_object_get_int64(val)); break;
        case json_type_double: o.Real(json_object_get_double(val)); break;
        default: o.Text(json_object_get_string(val), static_cast<std::size_t>(json_object_get_string_len(val)));
    }
}

}  // namespace

TextDecoder::Result TextDecoder::Outbound(const char *text, std::size_t len) {
    json_object *root = nullptr;
    const ob::Verdict v = ob::CheckText(text, len, &root);
    id_ = v.id;
    if (!v.ok) {
        json_object_put(root);
        Drop(v.reason, v.why);
        return {id_, 0};
    }
    if (!Shown(id_, v.message->builder)) {
        json_object_put(root);
        ++filteredLines_;
        ++filteredBy_[FilteredBy(id_)];
        return {id_, 0};
    }
    Out o(text_ ? Out::Form::Text : Out::Form::Json);
    Head(o, v.message->builder, "builder");
    json_object_object_foreach(root, key, val) {
        if (std::strcmp(key, "Id") == 0) continue;
        o.Key(key);
        Member(o, val);
    }
    Tail(o);
    if (listener_) {
        // the members again as JSON, whichever form is printed
        Out j(Out::Form::Json);
        j.BeginObject();
        json_object_object_foreach(root, k, m) {
            if (std::strcmp(k, "Id") == 0) continue;
            j.Key(k);
            Member(j, m);
        }
        j.EndObject();
        listener_(line_, id_, j.str());
    }
    json_object_put(root);
    Print(o);
    ++delivered_[v.message->builder];
    ++deliveredLines_;
    return {id_, 1};
}

TextDecoder::Result TextDecoder::OneText(const char *text, std::size_t len, const std::string &source, long line,
                                         const Stamp &stamp) {
    Read(source, line, stamp, false);
    const bool out = stamp.dir == capture::Dir::Out;
    // a direction not shown is not even parsed, unless a listener wants
    // every delivery (the host's waits)
    if (!DirShown() && !listener_) {
        ++filteredLines_;
        ++filteredBy_[0];
        return {};
    }
    if (const std::string nul = NulByteWhy(std::string_view(text, len)); !nul.empty()) {
        // The library takes a C string: it would read only the part before
        // the NUL, which is not the text that came.
        Drop(Reason::NulByte, nul);
        return {};
    }
    return out ? Outbound(text, len) : Inbound(text, len);
}

TextDecoder::Result TextDecoder::OneLine(const char *line, std::size_t len, const std::string &source, long lineNo) {
    const capture::Line l = capture::Parse(std::string_view(line, len));
    if (lineListener_) lineListener_(source, lineNo, l, std::string_view(line, len));
    switch (l.kind) {
        case capture::Line::Kind::Skip: return {};
        case capture::Line::Kind::Malformed:
            Read(source, lineNo, {}, true);
            Drop(Reason::Malformed, l.why);
            return {};
        case capture::Line::Kind::Untimed: return OneText(l.text.data(), l.text.size(), source, lineNo);
        case capture::Line::Kind::Timed: return OneText(l.text.data(), l.text.size(), source, lineNo, {l.clock, l.dir});
    }
    return {};
}

TextDecoder::Counts TextDecoder::counts() const {
    Counts c;
    c.read = read_;
    c.delivered = deliveredLines_;
    c.filtered = filteredLines_;
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r) c.dropped += c.byReason[r] = dropped_[r];
    // handlers, then builders, in catalogue order, each once
    auto add = [&](const char *name, bool seen) {
        auto it = delivered_.find(name);
        if (!seen && it != delivered_.end()) c.names.emplace_back(name, it->second);
    };
    for (std::size_t i = 0; i < std::size(cat::kInbound); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) seen = seen || std::strcmp(cat::kInbound[j].handler, cat::kInbound[i].handler) == 0;
        add(cat::kInbound[i].handler, seen);
    }
    for (std::size_t i = 0; i < std::size(cat::kOutbound); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) seen = seen || std::strcmp(cat::kOutbound[j].builder, cat::kOutbound[i].builder) == 0;
        add(cat::kOutbound[i].builder, seen);
    }
    return c;
}

void TextDecoder::Summary() const {
    const Counts c = counts();
    std::string filtered;
    if (filteredLines_ != 0 || !filter_.ids.Empty() || !filter_.hidden.Empty() || !filter_.names.empty() ||
        !filter_.in || !filter_.out)
        filtered = ", " + std::to_string(filteredLines_) + " filtered out";
    std::fprintf(stderr, "aprotocol: %ld message%s read, %ld delivered, %ld dropped%s\n", c.read, c.read == 1 ? "" : "s",
                 c.delivered, c.dropped, filtered.c_str());
    for (const auto &[name, n] : c.names) std::fprintf(stderr, "  delivered %6ld  %s\n", n, name);
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r)
        if (c.byReason[r])
            std::fprintf(stderr, "  %s   %6ld  %s\n", Painted(stderr, Paint::Drop, "dropped").c_str(), c.byReason[r],
                         ReasonWords(static_cast<Reason>(r)));
    std::string names;
    for (const std::string &n : filter_.names) names += (names.empty() ? "" : ",") + n;
    const std::string by[4] = {std::string("the other direction (--dir ") + (filter_.in ? "in" : "out") + ")",
                               "identifiers not in --id " + filter_.ids.Describe(),
                               "other handlers and builders than --handler " + names,
                               "identifiers in --hide " + filter_.hidden.Describe()};
    for (int f = 0; f < 4; ++f)
        if (filteredBy_[f]) std::fprintf(stderr, "  filtered  %6ld  %s\n", filteredBy_[f], by[f].c_str());
}

DecodeFilter DecodeFilter::Parse(const std::string &ids, const std::string &dir) {
    DecodeFilter filter;
    if (!ids.empty()) filter.ids = IdList::Parse(ids);
    if (!dir.empty()) {
        filter.in = dir == "in";
        filter.out = dir == "out";
        if (!filter.in && !filter.out) throw ToolError(kUsage, "--dir takes in or out, not \"" + dir + "\"");
    }
    return filter;
}

}  // namespace aptool
