#include "contract/Lint.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>

#include "bind/Bindings.h"
#include "bind/Contract.h"
#include "contract/Takes.h"
#include "decode/Outbound.h"
#include "decode/Reasons.h"
#include "io/Capture.h"
#include "text/Colour.h"
#include "text/Escape.h"
#include "text/Json.h"
#include "text/OutputLine.h"
#include "text/Suggest.h"

namespace aptool::lint {

namespace ct = aptool::contract;
using ct::Kind;
using ct::Member;

namespace {

struct RuleRow {
    Rule rule;
    const char *name;
    bool error;
};
constexpr RuleRow kRuleRows[] = {
    {Rule::UnknownMember, "unknown-member", false},
    {Rule::Ignored, "ignored", false},
    {Rule::Type, "type", false},
    {Rule::Range, "range", false},
    {Rule::Cut, "cut", false},
    {Rule::List, "list", false},
    {Rule::Drop, "drop", true},
    {Rule::Out, "out", true},
};
constexpr bool InOrder() {
    std::size_t i = 0;
    for (const RuleRow &row : kRuleRows)
        if (static_cast<std::size_t>(row.rule) != i++) return false;
    return i == kRules;
}
static_assert(InOrder(), "one row per rule, in the rules' order");

const RuleRow &RowOf(Rule r) { return kRuleRows[static_cast<std::size_t>(r)]; }

// What of the application's text a message shows: a name or a value, its
// bytes visible, cut after a few dozen.
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kValueBytes = 80;
std::string Name(std::string_view key) { return "\"" + Printable(key, kNameBytes) + "\""; }
std::string Shown(std::string_view json) { return Printable(json, kValueBytes); }

std::string Bytes(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// "an integer", "a text", "a boolean", "null", ...
const char *IsWords(json_object *v) {
    outbound::Type t;
    return outbound::TypeOf(v, &t) ? outbound::TypeWords(t) : JsonTypeWords(json_object_get_type(v));
}

// Where in the text the members being looked at are: the text itself, or
// an entry of one of its lists. Its words are made only for a finding: most
// members have none.
struct Where {
    int id = 0;
    const Where *parent = nullptr;  // none: the text itself, whose "Id" the dispatcher reads
    std::string_view list;          // in a list's entry: the list's key
    std::size_t index = 0;          // and the entry's place

    bool Top() const { return parent == nullptr; }
    // Of a member's name in --json: "" or "Data[2]."
    std::string Path() const {
        return Top() ? std::string() : parent->Path() + std::string(list) + At() + ".";
    }
    // Before a member's name for people: "" or "\"Data\"[2]."
    std::string Shown() const { return Top() ? std::string() : parent->Shown() + Name(list) + At() + "."; }
    // What has the members, for people: "30409", "\"Data\"[2] of 30500"
    std::string Owner() const {
        return Top() ? std::to_string(id) : parent->Shown() + Name(list) + At() + " of " + std::to_string(id);
    }

private:
    std::string At() const { return "[" + std::to_string(index) + "]"; }
};

// A member's name as a finding shows it, made when one is.
struct Named {
    const Where &w;
    std::string_view key;
    std::string operator()() const { return w.Shown() + Name(key); }
};

// A text's findings, at most kShownPerRule of each rule.
class Collector {
public:
    // Counts a finding of `r`; true when it is one to show.
    bool Room(Rule r) { return ++seen_[static_cast<std::size_t>(r)] <= static_cast<long>(kShownPerRule); }
    void Put(Rule r, std::optional<std::string> member, std::string message) {
        found_.push_back({r, std::move(member), std::move(message), 1});
    }
    std::vector<Finding> Done() {
        for (std::size_t r = 0; r < kRules; ++r)
            if (const long more = seen_[r] - static_cast<long>(kShownPerRule); more > 0)
                found_.push_back({static_cast<Rule>(r), std::nullopt, "and " + std::to_string(more) + " more in this text",
                                  more});
        return std::move(found_);
    }

private:
    std::array<long, kRules> seen_{};
    std::vector<Finding> found_;
};

// ---- the rules of one member's value ----------------------------------------
// Each says what became of `v` (not null) for member `m`, shown as `name()`, or
// nothing; the first that says something is the member's finding.

// Whether a value of JSON type `t` is one the member takes, as the schema
// says (contract/Takes.h); a number is either number type here, since a
// number with decimals for an integer is the range rule's.
bool TakesType(const Member &m, json_type t) {
    const unsigned types = ct::InboundTakes(m).types;
    switch (t) {
        case json_type_int:
        case json_type_double: return (types & (ct::kInteger | ct::kNumber)) != 0;
        case json_type_boolean: return (types & ct::kBoolean) != 0;
        case json_type_string: return (types & ct::kString) != 0;
        case json_type_array: return (types & ct::kArray) != 0;
        default: return false;
    }
}

std::string TypeRule(const Member &m, json_object *v, const Named &name) {
    if (TakesType(m, json_object_get_type(v))) return {};
    return name() + " is " + IsWords(v) + "; read as " + (ct::IsText(m.kind) ? "the text " : "the number ") +
           Shown(ct::Arrives(m, v));
}

// Whether a number arrives in its field as it was sent: within the bounds
// the schema gives it.
bool Fits(const Member &m, json_object *v) {
    const ct::Takes t = ct::InboundTakes(m);
    const double d = json_object_get_double(v);
    switch (t.bound) {
        case ct::Takes::Bound::None: return true;
        case ct::Takes::Bound::Within: return !std::isfinite(d) || std::fabs(d) <= t.most;
        case ct::Takes::Bound::Whole:
            if (json_object_is_type(v, json_type_int)) {
                const int64_t n = json_object_get_int64(v);
                // beyond int64 json-c keeps an unsigned integer, above every field
                return n >= t.min && n <= t.max && !(n == INT64_MAX && json_object_get_uint64(v) > INT64_MAX);
            }
            return std::trunc(d) == d && d >= static_cast<double>(t.min) && d <= static_cast<double>(t.max);
    }
    return true;
}

std::string RangeRule(const Member &m, json_object *v, const Named &name) {
    const json_type t = json_object_get_type(v);
    if ((t != json_type_int && t != json_type_double) || Fits(m, v)) return {};
    return name() + " " + Shown(JsonText(v)) + " arrives as " + Shown(ct::Arrives(m, v));
}

// Where the library's copy of a text ends short of what was sent.
enum class End { Whole, Nul, Bytes, FirstLine };

std::string CutRule(const Member &m, json_object *v, const Named &name) {
    if (!ct::IsText(m.kind) || !json_object_is_type(v, json_type_string)) return {};
    const char *s = json_object_get_string(v);
    const std::size_t sent = static_cast<std::size_t>(json_object_get_string_len(v));
    // the library copies a C string: it ends at a NUL (\u0000) inside; a
    // char array then at its size, and a first-line one at its newline
    std::size_t at = std::strlen(s);
    End end = at < sent ? End::Nul : End::Whole;
    if (m.kind == Kind::Chars && m.bytes > 0 && at > m.bytes - 1) {
        at = m.bytes - 1;
        end = End::Bytes;
    }
    if (m.kind == Kind::Chars && m.cut == ct::Cut::FirstLine)
        if (const void *nl = std::memchr(s, '\n', at)) {
            at = static_cast<std::size_t>(static_cast<const char *>(nl) - s);
            end = End::FirstLine;
        }
    if (end == End::Whole) return {};
    const std::string bytes = Bytes(at);
    std::string said = name() + " is " + Bytes(sent) + "; cut at " +
                       (end == End::Bytes       ? bytes + " (" + ct::KindWords(m) + ")"
                        : end == End::FirstLine ? "its first newline, at " + bytes
                                                : "its NUL byte, at " + bytes);
    // ZtStrlcpy cuts on a byte, not on a character
    if (end == End::Bytes && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) said += ", inside a character";
    return said;
}

using MemberRule = std::string (*)(const Member &, json_object *, const Named &);
constexpr struct {
    Rule rule;
    MemberRule check;
} kMemberRules[] = {{Rule::Type, TypeRule}, {Rule::Range, RangeRule}, {Rule::Cut, CutRule}};

// ---- a text's members ---------------------------------------------------------

// The dispatcher's reading of the identifier, as a member of its own.
constexpr Member kId{"Id", Kind::Int, ""};

// "30409 has no member "u32SegmentRemainDis"; its key is "NextDis"", or the
// nearest key or field name.
std::string Unknown(const Where &w, std::string_view key, const Member *begin, const Member *end) {
    const std::string said = w.Owner() + " has no member " + Name(key);
    std::vector<std::string> keys, fields;
    if (w.Top()) keys.emplace_back("Id");
    for (const Member *m = begin; m != end; ++m) {
        if (!ct::FieldName(*m).empty() && ct::FieldName(*m) == key) return said + "; its key is " + Name(m->key);
        keys.emplace_back(m->key);
        fields.emplace_back(ct::FieldName(*m));
    }
    if (std::string hint = DidYouMean(key, keys); !hint.empty()) return said + hint;
    for (const std::string &f : Closest(key, fields))
        for (const Member *m = begin; m != end; ++m)
            if (!f.empty() && ct::FieldName(*m) == f)
                return said + " (did you mean " + Name(m->key) + ", the key of " + f + "?)";
    return said;
}

void CheckObject(json_object *obj, const Member *begin, const Member *end, const Where &w, Collector &c);

void CheckList(const Member &m, json_object *v, const Where &w, Collector &c) {
    const Named name{w, m.key};
    const auto path = [&] { return w.Path() + std::string(m.key); };
    if (!json_object_is_type(v, json_type_array)) {
        if (c.Room(Rule::List))
            c.Put(Rule::List, path(), name() + " is " + IsWords(v) + ", not a list: read as no entries");
        return;
    }
    const std::size_t n = json_object_array_length(v);
    const std::size_t kept = m.limit > 0 && n > m.limit ? m.limit : n;
    if (kept < n && c.Room(Rule::List))
        c.Put(Rule::List, path(),
              name() + " has " + std::to_string(n) + " entries; the first " + std::to_string(kept) + " are kept");
    for (std::size_t i = 0; i < kept; ++i) {
        json_object *e = json_object_array_get_idx(v, i);
        if (!json_object_is_type(e, json_type_object)) {
            if (c.Room(Rule::List)) {
                const std::string at = "[" + std::to_string(i) + "]";
                c.Put(Rule::List, path() + at,
                      name() + at + " is " + IsWords(e) + ", not an object: " +
                          (m.nonObject == ct::NonObject::ZeroEntry ? "kept as a zero entry" : "skipped"));
            }
            continue;
        }
        const Where in{w.id, &w, m.key, i};
        CheckObject(e, ct::ElementsBegin(m), ct::ElementsEnd(m), in, c);
    }
}

void CheckMember(const Member &m, json_object *v, const Where &w, Collector &c) {
    if (m.kind == Kind::List) {
        CheckList(m, v, w, c);
        return;
    }
    const Named name{w, m.key};
    for (const auto &rule : kMemberRules) {
        std::string said = rule.check(m, v, name);
        if (said.empty()) continue;
        if (c.Room(rule.rule)) c.Put(rule.rule, w.Path() + std::string(m.key), std::move(said));
        return;
    }
}

// Why a member that its decoder reads only when another reads as 0 is not
// read, or nothing when it is.
std::string NotRead(json_object *obj, const Member &m, const Member *begin, const Member *end, const Where &w) {
    if (m.onlyWhenZero.empty()) return {};
    const Member *gate = begin;
    while (gate != end && gate->key != m.onlyWhenZero) ++gate;
    if (gate == end) return {};
    const std::string key(m.onlyWhenZero);
    json_object *g = nullptr;
    const bool there = json_object_object_get_ex(obj, key.c_str(), &g) && g != nullptr;
    if (there && ct::Arrives(*gate, g) == "0") return {};
    return w.Shown() + Name(m.key) + " is not read: " + Name(key) +
           (there ? " " + Shown(JsonText(g)) + " is not 0" : " is absent") + " (it is read only when " + Name(key) +
           " is 0)";
}

void CheckObject(json_object *obj, const Member *begin, const Member *end, const Where &w, Collector &c) {
    json_object_object_foreach(obj, name, v) {
        if (v == nullptr) continue;  // null is absent, as the library reads it
        // the library's keys are C strings: a key ends at a NUL in it
        const std::string_view key(name);
        const Member *m = w.Top() && key == "Id" ? &kId : nullptr;
        for (const Member *e = begin; m == nullptr && e != end; ++e)
            if (e->key == key) m = e;
        if (m != nullptr) {
            if (std::string why = NotRead(obj, *m, begin, end, w); !why.empty()) {
                if (c.Room(Rule::Ignored)) c.Put(Rule::Ignored, w.Path() + std::string(key), std::move(why));
            } else {
                CheckMember(*m, v, w, c);
            }
        }
        else if (c.Room(Rule::UnknownMember))
            c.Put(Rule::UnknownMember, w.Path() + std::string(key), Unknown(w, key, begin, end));
    }
}

// The members of an inbound text that its handler read.
void CheckInbound(const DecodedLine &l, Collector &c) {
    const capture::Line line = capture::Parse(l.raw);
    if (line.kind != capture::Line::Kind::Untimed && line.kind != capture::Line::Kind::Timed) return;
    const std::string text(line.text);
    const InboundRead read(text.c_str());
    const ct::Message *message = ct::InboundById(read.id.id);
    if (message == nullptr || !json_object_is_type(read.root.get(), json_type_object)) return;
    const Where top{message->id, nullptr, {}, 0};
    CheckObject(read.root.get(), message->begin(), message->end(), top, c);
}

// Whether the text's members were read: it reached its handler, which
// delivered it or dropped it (a member it needs is missing, no callback).
bool ReachedItsHandler(const DecodedLine &l) {
    if (l.dir != capture::Dir::In || l.undirected) return false;
    if (l.kind == DecodedLine::Kind::Delivered) return true;
    return l.kind == DecodedLine::Kind::Dropped &&
           (l.drop.reason == Reason::MissingMember || l.drop.reason == Reason::NoCallback);
}

void CheckDrop(const DecodedLine &l, Collector &c) {
    const Rule r = l.dir == capture::Dir::Out && !l.undirected ? Rule::Out : Rule::Drop;
    std::optional<std::string> member;
    if (l.drop.reason == Reason::MissingMember)
        if (const ct::Message *m = ct::InboundById(l.id); m && m->required) member = m->required;
    if (c.Room(r)) c.Put(r, member, Printable(l.drop.why, 400));
}

void TextOrNull(Out &o, const char *key, const std::optional<std::string> &text) {
    o.Key(key);
    if (text)
        o.Text(*text);
    else
        o.Null();
}

}  // namespace

const char *RuleName(Rule r) { return RowOf(r).name; }
bool IsError(Rule r) { return RowOf(r).error; }

std::vector<Finding> Check(const DecodedLine &l) {
    Collector c;
    if (l.kind == DecodedLine::Kind::Dropped) CheckDrop(l, c);
    if (ReachedItsHandler(l)) CheckInbound(l, c);
    return c.Done();
}

std::string TextLine(const DecodedLine &l, const Finding &f) {
    std::string s;
    AppendVisible(s, l.source, Visibility{});
    s += ":" + std::to_string(l.line) + ": " +
         (IsError(f.rule) ? Painted(stdout, Paint::Failure, "error:") : Painted(stdout, Paint::Warning, "warning:")) +
         " " + f.message + " [" + RuleName(f.rule) + "]\n";
    return s;
}

std::string JsonLine(const DecodedLine &l, const Finding &f) {
    Out o(Out::Form::Json);
    o.BeginObject();
    o.Key("file");
    o.Text(l.source);
    o.Key("line");
    o.Int(l.line);
    o.Key("id");
    if (l.id != 0)
        o.Int(l.id);
    else
        o.Null();
    TextOrNull(o, "member", f.member);
    o.Key("rule");
    o.Word(RuleName(f.rule));
    o.Key("severity");
    o.Word(IsError(f.rule) ? "error" : "warning");
    o.Key("message");
    o.Text(f.message);
    o.Key("count");
    o.Int(f.count);
    o.EndObject();
    return o.str() + "\n";
}

void Counts::Take(const DecodedLine &l, const std::vector<Finding> &found) {
    if (l.kind == DecodedLine::Kind::Skipped) return;
    ++texts_;
    if (!found.empty()) ++flagged_;
    for (const Finding &f : found) byRule_[static_cast<std::size_t>(f.rule)] += f.count;
}

long Counts::Findings() const {
    long n = 0;
    for (long r : byRule_) n += r;
    return n;
}

std::string Counts::Saved() const {
    std::string s = std::to_string(texts_) + " " + std::to_string(flagged_);
    for (long r : byRule_) s += " " + std::to_string(r);
    return s;
}

bool Counts::Add(const std::string &saved) {
    std::istringstream in(saved);
    long texts = 0, flagged = 0;
    std::array<long, kRules> byRule{};
    if (!(in >> texts >> flagged)) return false;
    for (long &r : byRule)
        if (!(in >> r)) return false;
    texts_ += texts;
    flagged_ += flagged;
    for (std::size_t r = 0; r < kRules; ++r) byRule_[r] += byRule[r];
    return true;
}

std::string Counts::Summary() const {
    const long n = Findings();
    std::string s = "aprotocol: " + std::to_string(texts_) + " text" + (texts_ == 1 ? "" : "s") + " read, ";
    if (n == 0) return s + "no findings\n";
    s += std::to_string(flagged_) + " with findings: " + std::to_string(n) + " finding" + (n == 1 ? "" : "s") + "\n";
    for (std::size_t r = 0; r < kRules; ++r)
        if (byRule_[r]) {
            char b[64];
            std::snprintf(b, sizeof b, "  %-16s %6ld\n", kRuleRows[r].name, byRule_[r]);
            s += b;
        }
    return s;
}

}  // namespace aptool::lint
