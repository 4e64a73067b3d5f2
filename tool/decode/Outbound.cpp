/*
 * Learns what the outbound texts look like by calling the builders with sample arguments, then
 * checks given texts against what was learnt. Build lets Learn run every builder, and Note records
 * the members and types of each text under its identifier's catalogue row. The finished table has
 * the same order as index::Outbound(), so a row's position finds its message. CheckText handles
 * raw bytes and parsing and hands the parsed value to Check, which compares it with the learnt
 * message.
 */
#include "decode/Outbound.h"


#include <climits>
#include <cstdint>
#include <cstring>

#include "HostServices.h"
#include "bind/Bindings.h"
#include "bind/Index.h"
#include "text/Json.h"

namespace aptool::outbound {

const char *TypeWords(Type t) {
    switch (t) {
        case Type::Integer: return "an integer";
        case Type::Real: return "a number with decimals";
        case Type::Text: return "a text";
    }
    return "";
}

// Null, booleans, objects and arrays give false and leave *t unset, so a caller may read it only
// after true. json-c represents JSON null as a null pointer, which ends in the default case too.
bool TypeOf(json_object *v, Type *t) {
    switch (json_object_get_type(v)) {
        case json_type_int: *t = Type::Integer; return true;
        case json_type_double: *t = Type::Real; return true;
        case json_type_string: *t = Type::Text; return true;
        default: return false;
    }
}

const Member *Message::Find(std::string_view name) const {
    for (const Member &m : members)
        if (m.name == name) return &m;
    return nullptr;
}

namespace {

constexpr Type kTypes[] = {Type::Integer, Type::Real, Type::Text};

// The words follow the order of kTypes: the bits for Integer and Text read "an integer or a text".
// No bits give an empty string.
std::string TypesWords(unsigned types) {
    std::string s;
    for (Type t : kTypes)
        if (types & static_cast<unsigned>(t)) s += (s.empty() ? "" : " or ") + std::string(TypeWords(t));
    return s;
}

const char *ValueWords(json_object *v) {
    Type t;
    if (TypeOf(v, &t)) return TypeWords(t);
    switch (json_object_get_type(v)) {
        case json_type_null: return "null";
        case json_type_boolean: return "a boolean";
        case json_type_object: return "an object";
        case json_type_array: return "an array";
        default: return "something else";
    }
}

// What the texts of one identifier held, while learning.
struct Seen {
    int texts = 0;
    std::vector<Member> members;
    // counts[i] is the number of texts that held members[i], so both vectors must grow together.
    std::vector<int> counts;
};

// The library's own log lines stay out of the learning: builders refuse
// some of the combinations, and say so.
class Quiet {
public:
    Quiet() : level_(aphost::LogMinLevel()), previous_(aphost::SetLogSink(nullptr, INT_MAX)) {}
    ~Quiet() { aphost::SetLogSink(previous_, level_); }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    // Must stay declared before previous_: members are initialised in declaration order, and the
    // level has to be read before SetLogSink is given INT_MAX.
    int level_;
    aphost::LogSink *previous_;
};

// Where row `o` is in catalogue order, as the messages are.
std::size_t Position(const index::Out &o) { return static_cast<std::size_t>(&o - index::Outbound().data()); }

void Note(const OutboundEntry &e, const char *text, std::vector<Seen> &seen) {
    json_object *root = json_tokener_parse(text);
    if (int id = 0; IntegerId(root, &id)) {
        const index::Out *row = index::OutboundById(id);
        // the bare query of any identifier is no row's own builder
        if (row && row->binding == &e) {
            Seen &s = seen[Position(*row)];
            ++s.texts;
            json_object_object_foreach(root, key, val) {
                if (std::strcmp(key, "Id") == 0) continue;
                Type t;
                // A value of another type adds no bit, but its member still counts as present: one
                // that is 5 in one text and null in the other is learnt as an integer that is
                // always there.
                const unsigned bit = TypeOf(val, &t) ? static_cast<unsigned>(t) : 0;
                std::size_t i = 0;
                while (i < s.members.size() && s.members[i].name != key) ++i;
                if (i == s.members.size()) {
                    s.members.push_back(Member{key, 0, false});
                    s.counts.push_back(0);
                }
                s.members[i].types |= bit;
                ++s.counts[i];
            }
        }
    }
    json_object_put(root);
}

// Every combination of each argument at its default, set, and (for one that
// may be left out) left out.
void Learn(const OutboundEntry &e, std::vector<Seen> &seen) {
    const std::size_t n = e.args.size();
    // One digit per argument, counted up like an odometer with the first digit fastest: 0 is the
    // default, 1 set, 2 left out. Two arguments of which only the second is nullable give (0,0),
    // (1,0), (0,1), (1,1), (0,2), (1,2). Without arguments the builder is called once.
    std::vector<int> choice(n, 0);
    for (;;) {
        std::vector<std::string> values;
        bool valid = true;
        for (std::size_t i = 0; i < n; ++i) {
            // Values go by position, so a gap cannot be expressed: (2,0) is skipped, while (2,2)
            // calls with no values at all.
            if (choice[i] == 2) {
                // left out: so must every argument after it be
                for (std::size_t j = i; j < n; ++j) valid = valid && choice[j] == 2;
                break;
            }
            values.push_back(choice[i] == 0 ? e.args[i].zero : e.args[i].filled);
        }
        if (valid) {
            char *text = nullptr;
            // A builder that throws merely yields no text for this combination, and the learning
            // goes on with the next.
            try {
                text = e.call(values);
            } catch (...) {
                text = nullptr;
            }
            if (text) Note(e, text, seen);
            std::free(text);
        }
        std::size_t i = 0;
        while (i < n && ++choice[i] > (e.args[i].nullable ? 2 : 1)) choice[i++] = 0;
        if (i == n) break;
    }
}

std::vector<Message> Build() {
    const std::vector<index::Out> &rows = index::Outbound();
    std::vector<Seen> seen(rows.size());
    {
        // Scoped to the block, so that the previous sink is back before the table is put together,
        // and also when Learn throws.
        Quiet quiet;
        for (const OutboundEntry *e : index::Builders()) Learn(*e, seen);
    }
    std::vector<Message> all;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Message m;
        m.id = rows[r].row->id;
        m.builder = rows[r].row->builder;
        m.known = seen[r].texts > 0;
        m.members = seen[r].members;
        // A member found in 6 of 6 texts is always there; one found in 4 of 6 is optional, and
        // Check does not miss it.
        for (std::size_t i = 0; i < m.members.size(); ++i) m.members[i].always = seen[r].counts[i] == seen[r].texts;
        all.push_back(std::move(m));
    }
    return all;
}

// Takes the verdict by value and returns it, so an id and message already found stay in a failed
// one.
Verdict Fail(Verdict v, Reason r, std::string why) {
    v.ok = false;
    v.reason = r;
    v.why = std::move(why);
    return v;
}

// A few differences name the fault; a crafted text may hold thousands.
constexpr std::size_t kShown = 4;

}  // namespace

const std::vector<Message> &All() {
    // Built on the first call and never changed afterwards, which keeps the pointers that ById and
    // ByBuilder return valid.
    static const std::vector<Message> all = Build();
    return all;
}

const Message *ById(int id) {
    const index::Out *row = index::OutboundById(id);
    return row ? &All()[Position(*row)] : nullptr;
}

std::vector<const Message *> ByBuilder(std::string_view name) {
    std::vector<const Message *> v;
    for (const index::Out *row : index::OutboundByBuilder(name)) v.push_back(&All()[Position(*row)]);
    return v;
}

Verdict Check(json_object *root) {
    Verdict v;
    if (root == nullptr) return Fail(v, Reason::NotJson, NotJsonWhy(""));
    const TextId tid = ReadId(root);
    if (tid.is == TextId::Is::NotObject) return Fail(v, Reason::NotObject, NotObjectWhy(ValueWords(root)));
    if (!tid.Present()) return Fail(v, Reason::NoId, NoIdWhy(tid));
    if (tid.is != TextId::Is::Integer) return Fail(v, Reason::NotBuilt, IdNotBuiltWhy(ValueWords(tid.member)));
    const int64_t id = json_object_get_int64(tid.member);
    // An "Id" beyond an int is not narrowed: 4294967297 leaves v.id unequal to id, so no message
    // is looked up, where a plain cast would have found message 1.
    if (id >= INT_MIN && id <= INT_MAX) v.id = static_cast<int>(id);
    v.message = v.id == id ? ById(v.id) : nullptr;
    if (v.message == nullptr) return Fail(v, Reason::NotOutbound, NotOutboundWhy(id));
    const Message &m = *v.message;
    if (!m.known) return Fail(v, Reason::NotBuilt, CannotCallWhy(m.builder));
    std::vector<std::string> diffs;
    // Counts the differences past kShown: six of them read as four and "and 2 more".
    std::size_t more = 0;
    auto diff = [&](std::string d) {
        if (diffs.size() < kShown)
            diffs.push_back(std::move(d));
        else
            ++more;
    };
    // Missing members come first and so take the first places. A member present as null is not
    // missing; the type check below refuses it.
    for (const Member &mb : m.members)
        if (mb.always && !json_object_object_get_ex(root, mb.name.c_str(), nullptr)) diff(MemberMissingWords(mb.name));
    json_object_object_foreach(root, key, val) {
        if (std::strcmp(key, "Id") == 0) continue;
        const Member *mb = m.Find(key);
        std::string name = key;
        // Shortens only what is printed; the lookup has already used the whole key.
        if (name.size() > 40) name = name.substr(0, 40) + "...";
        if (mb == nullptr) {
            diff(NotAMemberWords(name));
            continue;
        }
        Type t;
        if (!TypeOf(val, &t) || !mb->Takes(t)) {
            diff(MemberTypeWords(name, ValueWords(val), TypesWords(mb->types)));
        } else if (t == Type::Integer) {
            // json-c holds 64-bit integers but the builders write an int, so 2147483648 is a
            // difference although its type fits.
            const int64_t x = json_object_get_int64(val);
            if (x < INT_MIN || x > INT_MAX) diff(BeyondIntWords(name, x));
        } else if (t == Type::Text) {
            if (std::strlen(json_object_get_string(val)) != static_cast<std::size_t>(json_object_get_string_len(val)))
                diff(MemberNulWords(name));
        }
    }
    if (diffs.empty()) {
        v.ok = true;
        return v;
    }
    std::string why;
    for (std::size_t i = 0; i < diffs.size(); ++i) why += (i ? "; " : "") + diffs[i];
    if (more) why += "; and " + std::to_string(more) + " more";
    return Fail(v, Reason::NotBuilt, NotBuiltWhy(m.builder, why));
}

// The text needs a NUL after its len bytes, because the parser is given no length. With rootOut
// the caller owns the parsed object and must put it, even when the verdict is a failure; it stays
// null when parsing failed.
Verdict CheckText(const char *text, std::size_t len, json_object **rootOut) {
    if (rootOut) *rootOut = nullptr;
    Verdict v;
    // Comes before parsing, which would stop at the first NUL and never see the bytes behind it.
    if (std::string nul = NulByteWhy(std::string_view(text, len)); !nul.empty())
        return Fail(v, Reason::NulByte, std::move(nul));
    if (len > static_cast<std::size_t>(INT_MAX) / 2) return Fail(v, Reason::TooLong, BeyondJsonCWhy());
    json_tokener *tok = json_tokener_new();
    if (tok == nullptr) return Fail(v, Reason::NotJson, NoMemoryWhy());
    // to the NUL, as the dispatcher parses, so that a number at the end is whole
    json_object *root = json_tokener_parse_ex(tok, text, -1);
    // The error and the end position belong to the tokener, so both are read before it is freed.
    const json_tokener_error err = json_tokener_get_error(tok);
    std::size_t end = json_tokener_get_parse_end(tok);
    json_tokener_free(tok);
    if (err != json_tokener_success) {
        json_object_put(root);
        return Fail(v, Reason::NotJson, NotJsonWhy(json_tokener_error_desc(err)));
    }
    // JSON null parses to no object at all: what it is, as the inbound side says
    v = root == nullptr ? Fail(v, Reason::NotObject, NotObjectWhy("null")) : Check(root);
    while (end < len && (text[end] == ' ' || text[end] == '\t')) ++end;
    // Only a text that passed is refused for what follows its object; an earlier fault keeps its
    // own reason.
    if (v.ok && end < len) v = Fail(v, Reason::NotBuilt, TextAfterObjectWhy());
    if (rootOut)
        *rootOut = root;
    else
        json_object_put(root);
    return v;
}

}  // namespace aptool::outbound
