/*
 * Turns the text of a scenario into checked rules, steps and at most one stream, and later builds
 * the texts to send from them. Parse tells what a line is by the keys it has and passes it to
 * AddRule, SetStream or ParseStep; the first bad value throws with the file and line. FromFile and
 * Default differ mainly in the Open callback they give Parse, through which Read loads captures
 * and notes their paths. At run time RuleFor finds a rule through ruleOf_, whose positions must
 * match rules_, and Texts fills in copies, so the parsed scenario itself stays unchanged.
 */
#include "talk/Scenario.h"


#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "bind/Builders.h"
#include "bind/Index.h"
#include "decode/Outbound.h"
#include "io/Capture.h"
#include "io/Embedded.h"
#include "text/Error.h"

namespace aptool {

namespace {

// The slash is kept, so that a file name can be put straight after the result: "runs/a.jsonl"
// gives "runs/", and "a.jsonl" gives an empty text.
std::string Directory(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The lines of a text that are not skipped, without their "\r\n"/"\n".
template <class F>
void ForEachEntry(const std::string &text, F f) {
    capture::ForEachLine(text, [&](std::string_view line, long number) {
        // The "\r" goes before Skipped is asked, so that a blank line ending in "\r\n" is judged
        // as the empty line it is.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!capture::Skipped(line)) f(line, number);
    });
}

// The place an error is reported at, printed as "file:line: why". It holds the file name by
// reference, so it must not outlive that string. Fail never returns, so code after a call may rely
// on the check having passed.
struct Where {
    const std::string &file;
    long line;
    [[noreturn]] void Fail(const std::string &why) const {
        throw ToolError(kInput, file + ":" + std::to_string(line) + ": " + why);
    }
};

JsonPtr ParseObject(std::string_view text, const Where &w) {
    Whole obj = ParseWholeText(text);
    // Asked before the general test, so that a line with two objects is told about the second one
    // and not that it is no JSON.
    if (obj.fault == Whole::Fault::TextAfter) w.Fail("text after the JSON object");
    if (!obj.Ok()) w.Fail(std::string("not JSON (") + obj.NotJsonWhy() + ")");
    if (!json_object_is_type(obj.value.get(), json_type_object)) w.Fail("each line is one JSON object");
    return std::move(obj.value);
}

// The identifiers that `v` (the member `key`) names: outbound identifiers,
// builders' names, or a list of them.
void AddIds(json_object *v, std::vector<int> &ids, const Where &w, const std::string &key = "on") {
    const std::string q = "\"" + key + "\"";
    const json_type t = json_object_get_type(v);
    if (t == json_type_array) {
        for (std::size_t i = 0; i < json_object_array_length(v); ++i) {
            json_object *e = json_object_array_get_idx(v, i);
            // A list inside a list is refused here, so the recursion below goes one level deep.
            if (json_object_is_type(e, json_type_array)) w.Fail(q + ": a list of identifiers or names");
            AddIds(e, ids, w, key);
        }
        return;
    }
    if (t == json_type_int) {
        // Read as 64 bits, so that the range is checked before the value is narrowed: 4295007698
        // is refused here, while cut to 32 bits it would pass as 40402.
        const int64_t id = json_object_get_int64(v);
        if (id < 40000 || id > 40999)
            w.Fail(q + ": " + std::to_string(id) + " is not an outbound identifier (40000 to 40999)");
        ids.push_back(static_cast<int>(id));
        return;
    }
    if (t != json_type_string) w.Fail(q + " takes an outbound identifier, a builder's name, or a list of them");
    std::string builder;
    try {
        // ResolveBuilder knows nothing of the scenario, so its error is caught and thrown again
        // with the file and line.
        builder = ResolveBuilder(json_object_get_string(v));
    } catch (const ToolError &e) {
        w.Fail(q + ": " + e.what());
    }
    // One name can add several identifiers. Duplicates are kept, for instance when a list holds
    // both a name and an identifier it builds; AddRule accepts them within one rule.
    const std::vector<const index::Out *> &rows = index::OutboundByBuilder(builder);
    for (const index::Out *m : rows) ids.push_back(m->row->id);
    if (rows.empty()) w.Fail(q + ": " + builder + " builds any identifier; name the identifier instead");
}

// Accepts one item or a flat list. With `inList` set, an array no longer takes the first branch
// and ends in the error for a wrong type, so lists do not nest.
void AddSend(json_object *v, std::vector<JsonPtr> &send, const Where &w, bool inList = false) {
    const json_type t = json_object_get_type(v);
    if (t == json_type_array && !inList) {
        for (std::size_t i = 0; i < json_object_array_length(v); ++i)
            AddSend(json_object_array_get_idx(v, i), send, w, true);
        return;
    }
    if (t == json_type_string) {
        // Searched by length and not as a C string, since a JSON string may hold a NUL, and a
        // newline after it would be missed.
        if (std::memchr(json_object_get_string(v), '\n', static_cast<std::size_t>(json_object_get_string_len(v))))
            w.Fail("\"send\": a text to send holds no newline");
    } else if (t != json_type_object) {
        w.Fail("\"send\" takes a JSON object, a text, or a list of them");
    }
    // json_object_get takes a reference of its own, so the item lives on after the parsed line it
    // came from is released.
    send.emplace_back(json_object_get(v));
}

double Number(json_object *v, const char *key, double lo, double hi, const Where &w) {
    const json_type t = json_object_get_type(v);
    const double d = json_object_get_double(v);
    // The type is checked as well because json-c would turn the text "5" into 5. The range is
    // written as a negated "inside", so that NaN, for which both comparisons are false, is refused
    // too.
    if ((t != json_type_int && t != json_type_double) || !(d >= lo && d <= hi)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        w.Fail(std::string("\"") + key + "\" takes a number from " + range);
    }
    return d;
}

// A "speed" or a "rate": what the options take too (Replay.h), or refused
// with the value given.
double PaceNumber(json_object *v, const char *key, bool speed, const Where &w) {
    const json_type t = json_object_get_type(v);
    const double d = json_object_get_double(v);
    // `speed` picks both the test here and the wording of the error below, so the two must be
    // changed together.
    if ((t == json_type_int || t == json_type_double) && (speed ? replay::SpeedOk(d) : replay::RateOk(d))) return d;
    w.Fail(std::string("\"") + key + "\" takes " + (speed ? replay::kSpeeds : replay::kRates) + ", not " + JsonText(v));
}

bool Boolean(json_object *v, const char *key, const Where &w) {
    if (!json_object_is_type(v, json_type_boolean)) w.Fail(std::string("\"") + key + "\" takes true or false");
    return json_object_get_boolean(v) != 0;
}

// "$Key" (letters, digits and _ after the "$") or a text starting with "$$";
// "$GPRMC,..." is a text like any other.
bool Placeholder(const char *s) {
    if (s[0] != '$') return false;
    // Anything that starts with "$$" counts, whatever follows, because Fill has to take one "$"
    // off it. A lone "$" is plain text.
    if (s[1] == '$') return true;
    if (s[1] == '\0') return false;
    // A single other character makes the whole string plain text: "$GPRMC,1" fails at the comma.
    // The cast is needed because isalnum is undefined for negative char values.
    for (const char *p = s + 1; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') return false;
    return true;
}

// Replaces every placeholder string inside `o` with the request's member.
void Fill(json_object *o, json_object *request) {
    // Looks up the member named after the "$". No request, or one that is not an object, counts as
    // the member being absent. A member that is present but null is found, with a null pointer in
    // `out`, so the answer gets a null and does not lose its member.
    auto lookup = [&](const char *s, json_object **out) -> bool {
        return request && json_object_is_type(request, json_type_object) &&
               json_object_object_get_ex(request, s + 1, out);
    };
    if (json_object_is_type(o, json_type_object)) {
        // Changes are collected first and made after the loop, since adding or deleting members
        // while json_object_object_foreach walks the object could upset the walk.
        std::vector<std::string> drop;
        std::vector<std::pair<std::string, json_object *>> set;
        json_object_object_foreach(o, key, val) {
            if (json_object_is_type(val, json_type_string)) {
                const char *s = json_object_get_string(val);
                if (!Placeholder(s)) continue;
                json_object *m = nullptr;
                // For "$$GPRMC", s + 1 is "$GPRMC", which goes out as text and is not looked up.
                if (s[1] == '$')
                    set.emplace_back(key, json_object_new_string(s + 1));
                else if (lookup(s, &m))
                    set.emplace_back(key, json_object_get(m));
                else
                    drop.emplace_back(key);
            } else {
                // Goes down into nested objects and arrays; numbers, booleans and null match
                // neither branch of Fill and stay as they are.
                Fill(val, request);
            }
        }
        for (const std::string &k : drop) json_object_object_del(o, k.c_str());
        // Adding replaces the placeholder and takes over the reference held in `set`. As this
        // comes after the walk, a value from the request that itself looks like "$Key" is not
        // filled in again.
        for (auto &[k, v] : set) json_object_object_add(o, k.c_str(), v);
    } else if (json_object_is_type(o, json_type_array)) {
        for (std::size_t i = 0; i < json_object_array_length(o); ++i) {
            json_object *val = json_object_array_get_idx(o, i);
            if (!json_object_is_type(val, json_type_string)) {
                Fill(val, request);
                continue;
            }
            const char *s = json_object_get_string(val);
            if (!Placeholder(s)) continue;
            json_object *m = nullptr;
            json_object *repl = s[1] == '$'      ? json_object_new_string(s + 1)
                                : lookup(s, &m) ? json_object_get(m)
                                                : nullptr;  // an absent member stays a null entry
            // Putting at the same index keeps the length and the places of the others: [1,"$X",2]
            // without an X in the request becomes [1,null,2].
            json_object_array_put_idx(o, i, repl);
        }
    }
}

// The keys a step may have, by kind; the first names the kind.
struct StepForm {
    Step::Kind kind;
    // A form with fewer than four keys leaves null pointers at the end, which Takes skips. A fifth
    // key needs a larger array.
    const char *keys[4];
    const char *words;  // for the error that names a key it does not have
};
// Parse recognises a step by the first key of each row, so these first keys must differ from one
// another and from "stream".
constexpr StepForm kStepForms[] = {
    {Step::Kind::Replay, {"replay", "speed", "name"}, "a replay step has \"replay\", \"speed\" and \"name\""},
    {Step::Kind::Send, {"send", "name"}, "a send step has \"send\" and \"name\""},
    {Step::Kind::Expect, {"expect", "where", "within", "name"},
     "an expect step has \"expect\", \"where\", \"within\" and \"name\""},
    {Step::Kind::ExpectNone, {"expect_none", "within", "name"},
     "an expect_none step has \"expect_none\", \"within\" and \"name\""},
    {Step::Kind::Sleep, {"sleep", "name"}, "a sleep step has \"sleep\" and \"name\""},
};

bool Takes(const StepForm &f, const std::string &key) {
    for (const char *k : f.keys)
        if (k && key == k) return true;
    return false;
}

// WHAT as a person wrote it: a name without its quotes.
std::string WhatText(json_object *v) {
    // "GoHomeReq" is shown as GoHomeReq, while a number or a list is shown as its JSON text.
    return json_object_is_type(v, json_type_string) ? json_object_get_string(v) : JsonText(v);
}

// Every member of "where" must be one that a message WHAT names writes, as
// a type it writes it as: anything else could never match.
void CheckWhere(json_object *where, const std::vector<int> &ids, const std::string &what, const Where &w) {
    if (!json_object_is_type(where, json_type_object))
        w.Fail("\"where\" takes an object of members and their values");
    json_object_object_foreach(where, key, val) {
        if (std::strcmp(key, "Id") == 0) w.Fail("\"where\": the \"Id\" is what \"expect\" names");
        // Gathered over all the identifiers: `unknown` when the tool has no members for one of
        // them, `writes` when one writes the key, `typed` when one writes it as a type that fits
        // the value. One fitting message is enough for the member to be accepted.
        bool unknown = false, writes = false, typed = false;
        std::string members, types;
        for (int id : ids) {
            const outbound::Message *m = outbound::ById(id);
            if (m == nullptr || !m->known) {
                unknown = true;  // the tool cannot tell; the run will
                continue;
            }
            // Names are stored as " Zoom," with the blank and the comma, so that the search for
            // duplicates compares whole names and does not find Zoom inside ZoomIn.
            for (const outbound::Member &mm : m->members)
                if (members.find(" " + mm.name + ",") == std::string::npos) members += " " + mm.name + ",";
            const outbound::Member *mm = m->Find(key);
            if (mm == nullptr) continue;
            writes = true;
            outbound::Type t;
            // A value for which TypeOf finds no type leaves `typed` unset, and so is refused below
            // unless another rule lets the member through.
            if (outbound::TypeOf(val, &t)) {
                // Numbers are compared by value, so a real may be asked of a member written as an
                // integer, and the other way round.
                const bool number = t != outbound::Type::Text;
                typed = typed || mm->Takes(t) ||
                        (number && (mm->Takes(outbound::Type::Integer) || mm->Takes(outbound::Type::Real)));
            }
            // Collects the types for the error text, each once and joined by "or", across all the
            // messages that write the member.
            for (outbound::Type x : {outbound::Type::Integer, outbound::Type::Real, outbound::Type::Text})
                if (mm->Takes(x) && types.find(outbound::TypeWords(x)) == std::string::npos)
                    types += std::string(types.empty() ? "" : " or ") + outbound::TypeWords(x);
        }
        // With even one unknown message among them, a mismatch proves nothing, so the member is
        // let through.
        if (unknown) continue;
        if (!writes) {
            if (!members.empty()) members.pop_back();  // the last comma
            w.Fail("\"where\": " + what + " never writes \"" + key + "\" (" +
                   (members.empty() ? std::string("it writes no member but \"Id\"") : "it writes" + members) + ")");
        }
        if (!typed) w.Fail("\"where\": " + what + " writes \"" + key + "\" as " + types + ", never " + JsonText(val));
    }
}

// `open` reads a file that a replay step names, relative to the scenario.
Step ParseStep(json_object *obj, const StepForm &form, long number, const Where &w,
               const std::function<replay::Script(const std::string &)> &open) {
    Step st;
    st.kind = form.kind;
    st.line = number;
    std::string what, named;
    json_object_object_foreach(obj, key, val) {
        const std::string k = key;
        // Keys of other kinds stop here, so the branches below need not ask which kind of step
        // this is.
        if (!Takes(form, k)) w.Fail(std::string(form.words) + ", not \"" + k + "\"");
        if (k == "name") {
            if (!json_object_is_type(val, json_type_string) || json_object_get_string_len(val) == 0 ||
                std::strchr(json_object_get_string(val), '\n'))
                w.Fail("\"name\" takes a text of one line");
            named = json_object_get_string(val);
        } else if (k == "send") {
            AddSend(val, st.send, w);
            // Unlike a rule, a send step must have something to send; the naming below also relies
            // on it when it takes the front of the list.
            if (st.send.empty()) w.Fail("\"send\": an empty list sends nothing");
        } else if (k == "expect" || k == "expect_none") {
            AddIds(val, st.ids, w, k);
            // AddIds checks only the range of a number, so one inside it that the catalogue lacks
            // is caught here.
            for (int id : st.ids)
                if (index::OutboundById(id) == nullptr) w.Fail("\"" + k + "\": " + std::to_string(id) + " is no message of the catalogue");
            what = st.what = WhatText(val);
        } else if (k == "where") {
            st.where.reset(json_object_get(val));
        } else if (k == "within") {
            st.within = Number(val, "within", 0, 86400, w);
        } else if (k == "sleep") {
            st.seconds = Number(val, "sleep", 0, 86400, w);
        } else if (k == "speed") {
            st.speed = PaceNumber(val, "speed", true, w);
        } else if (k == "replay") {
            if (!json_object_is_type(val, json_type_string) || json_object_get_string_len(val) == 0)
                w.Fail("\"replay\" takes the name of a capture file");
            const std::string file = json_object_get_string(val);
            try {
                st.script = open(file);
            } catch (const ToolError &e) {
                w.Fail(e.what());
            }
            if (st.script.texts.empty()) w.Fail("\"replay\": " + file + " has no inbound text to send");
        }
    }
    // Left until all keys are read, because "where" may stand before "expect" in the line, when
    // `ids` and `what` would still be empty.
    if (st.where) CheckWhere(st.where.get(), st.ids, what, w);
    if (!named.empty()) {
        st.name = named;
        return st;
    }
    char n[32];
    switch (st.kind) {
        case Step::Kind::Send: {
            // named by the first text's "Id", also of one sent as it is
            json_object *first = st.send.front().get();
            std::string why;
            JsonPtr parsed;
            // `parsed` is declared outside this statement because it owns the object that `first`
            // points to, which is still used below.
            if (json_object_is_type(first, json_type_string)) first = (parsed = ParseWhole(json_object_get_string(first), why)).get();
            st.name = "send";
            if (int id = 0; IntegerId(first, &id)) st.name += " " + std::to_string(id);
            // Three texts, the first with the "Id" 30402, are named "send 30402 and 2 more".
            if (st.send.size() > 1) st.name += " and " + std::to_string(st.send.size() - 1) + " more";
            break;
        }
        case Step::Kind::Expect:
            st.name = "expect " + what + (st.where ? " where " + JsonText(st.where.get()) : std::string());
            break;
        case Step::Kind::ExpectNone: st.name = "expect_none " + what; break;
        case Step::Kind::Sleep:
            // %g drops trailing zeros, so half a second reads "sleep 0.5" and not "sleep
            // 0.500000".
            std::snprintf(n, sizeof n, "%g", st.seconds);
            st.name = std::string("sleep ") + n;
            break;
        case Step::Kind::Replay: st.name = "replay " + st.script.name; break;
    }
    return st;
}

}  // namespace

Scenario Scenario::Parse(const std::string &name, const std::string &text, const Open &open) {
    Scenario sc;
    sc.name_ = name;
    long streamLine = 0;
    ForEachEntry(text, [&](std::string_view line, long number) {
        const Where w{name, number};
        JsonPtr obj = ParseObject(line, w);
        // Both stay borrowed from `obj`. json-c gives a null pointer for a JSON null, so "on":
        // null counts as absent here; such a line is then refused by the count of kinds or by the
        // check of its keys.
        json_object *on = nullptr, *stream = nullptr;
        json_object_object_get_ex(obj.get(), "on", &on);
        json_object_object_get_ex(obj.get(), "stream", &stream);
        const StepForm *step = nullptr;
        int kinds = (on != nullptr) + (stream != nullptr);
        // Steps are looked for only without "on", since "send" belongs to rules too and would
        // otherwise make each rule count twice.
        if (on == nullptr) {
            for (const StepForm &f : kStepForms) {
                if (!json_object_object_get_ex(obj.get(), f.keys[0], nullptr)) continue;
                step = &f;
                ++kinds;
            }
        }
        // "send" with "expect" counts 2 and a lone "name" counts 0; both are refused, so that a
        // line has exactly one meaning.
        if (kinds != 1)
            w.Fail("a line is a rule (\"on\", \"send\"), the stream (\"stream\"), or a step (\"send\", "
                   "\"expect\", \"expect_none\", \"sleep\" or \"replay\")");
        if (step) {
            const std::string what = "the capture of the replay step on line " + std::to_string(number);
            sc.steps_.push_back(ParseStep(obj.get(), *step, number, w, [&](const std::string &file) {
                return sc.Read(file, what, open);
            }));
            return;
        }
        if (on) {
            Rule r;
            r.line = number;
            // A flag of its own, because an empty "send" list is allowed in a rule and leaves
            // r.send just as empty as no "send" at all.
            bool hasSend = false;
            json_object_object_foreach(obj.get(), key, val) {
                const std::string k = key;
                if (k == "on") {
                    AddIds(val, r.ids, w);
                } else if (k == "send") {
                    AddSend(val, r.send, w);
                    hasSend = true;
                } else if (k == "delay") {
                    r.delay = Number(val, "delay", 0, 3600, w);
                } else if (k == "close") {
                    r.close = Boolean(val, "close", w);
                } else {
                    w.Fail("a rule has \"on\", \"send\", \"delay\" and \"close\", not \"" + k + "\"");
                }
            }
            if (!hasSend) w.Fail("a rule needs \"send\" (an empty list sends nothing)");
            sc.AddRule(std::move(r), number);
            return;
        }
        // Checked before SetStream, so a second stream is refused without its capture being read.
        if (sc.stream_) w.Fail("one stream per scenario; the first is on line " + std::to_string(streamLine));
        sc.SetStream(obj.get(), number, open);
        streamLine = number;
    });
    return sc;
}

// Each identifier is looked up once, whatever the number of rules and of
// identifiers in them.
void Scenario::AddRule(Rule r, long line) {
    const Where w{name_, line};
    // The position this rule will have once it is added at the end. Positions stay right when the
    // vector grows and moves its rules, where pointers would not.
    const std::size_t at = rules_.size();
    for (int id : r.ids) {
        // emplace leaves an existing entry alone and returns it. If rule 0 has 40402 and rule 1
        // names it too, the entry still says 0 and the line fails; if one rule names it twice, the
        // entry equals `at` and is accepted.
        const auto [it, added] = ruleOf_.emplace(id, at);
        if (!added && it->second != at)
            w.Fail(std::to_string(id) + " already has its rule, on line " + std::to_string(rules_[it->second].line));
    }
    // Added only after the loop, which still reads r.ids and needs `at` to be the next free
    // position.
    rules_.push_back(std::move(r));
}

void Scenario::SetStream(json_object *obj, long line, const Open &open) {
    const Where w{name_, line};
    Stream s;
    json_object_object_foreach(obj, key, val) {
        const std::string k = key;
        if (k == "stream") {
            if (!json_object_is_type(val, json_type_string) || json_object_get_string_len(val) == 0)
                w.Fail("\"stream\" takes the name of a capture file");
            s.name = json_object_get_string(val);
        } else if (k == "rate") {
            s.rate = PaceNumber(val, "rate", false, w);
        } else if (k == "speed") {
            s.speed = PaceNumber(val, "speed", true, w);
        } else if (k == "loop") {
            s.loop = Boolean(val, "loop", w);
        } else if (k == "close") {
            s.close = Boolean(val, "close", w);
        } else {
            w.Fail("a stream has \"stream\", \"rate\", \"speed\", \"loop\" and \"close\", not \"" + k + "\"");
        }
    }
    // The capture is read once all the keys have passed, so a wrong key is reported before any
    // file is opened.
    try {
        s.script = Read(s.name, "the capture the scenario streams", open);
    } catch (const ToolError &e) {
        w.Fail(e.what());
    }
    stream_ = std::move(s);
}

replay::Script Scenario::Read(const std::string &file, const std::string &what, const Open &open) {
    Opened o = open(file);
    // A capture built into the tool has an empty path and no file that an output could overwrite,
    // so it is not listed.
    if (!o.path.empty()) inputs_.push_back({o.path, what});
    // named as the scenario names it
    o.script.name = file;
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // script would be copied.
    return std::move(o.script);
}

Scenario Scenario::FromFile(const std::string &path, std::size_t maxLine) {
    const std::string dir = Directory(path);
    const std::string text = capture::ReadFile(path);
    Scenario sc = Parse(path, text, [&](const std::string &file) {
        // In "runs/a.jsonl", the name "drive.jsonl" becomes "runs/drive.jsonl", while a name
        // starting with "/" is taken as it is.
        const std::string at = !file.empty() && file[0] == '/' ? file : dir + file;
        return Opened{at, replay::LoadFile(at, maxLine)};
    });
    // Parse sees only text and lists just the captures, so the scenario's own path is put in front
    // of them here.
    sc.inputs_.insert(sc.inputs_.begin(), {path, "the scenario"});
    return sc;
}

Scenario Scenario::Default(std::size_t maxLine) {
    const EmbeddedFile *f = FindEmbedded("default-scenario.jsonl");
    if (f == nullptr) throw ToolError(kInput, "this build of the tool has no default scenario");
    return Parse("built-in default-scenario.jsonl", std::string(f->data, f->size), [maxLine](const std::string &file) {
        // Captures named by the built-in scenario are looked up in the tool as well, never on
        // disk, so it works from any folder.
        const EmbeddedFile *e = FindEmbedded(file);
        if (e == nullptr) throw ToolError(kInput, "no built-in capture is called " + file);
        return Opened{std::string(), replay::Load(file, std::string_view(e->data, e->size), maxLine)};
    });
}

void Scenario::Replay(replay::Script script, bool keepRules) {
    if (!keepRules) {
        // Both are cleared together: a position left in ruleOf_ would make RuleFor reach into an
        // empty rules_. The steps and inputs_ stay as they were.
        rules_.clear();
        ruleOf_.clear();
    }
    // the stream's own pace was set for its own capture
    Stream s;
    // Copied before the next line moves `script` away.
    s.name = script.name;
    s.script = std::move(script);
    stream_ = std::move(s);
}

const Rule *Scenario::RuleFor(int id) const {
    const auto it = ruleOf_.find(id);
    // The pointer goes into rules_ and holds only while the rules are not changed; null means that
    // no rule names the identifier.
    return it == ruleOf_.end() ? nullptr : &rules_[it->second];
}

std::vector<std::string> Scenario::Answers(const Rule &rule, json_object *request) {
    return Texts(rule.send, request);
}

std::vector<std::string> Scenario::Texts(const std::vector<JsonPtr> &send, json_object *request) {
    std::vector<std::string> out;
    for (const JsonPtr &t : send) {
        if (json_object_is_type(t.get(), json_type_string)) {
            // Built with its length, so that a text holding a NUL is kept whole. A text at this
            // level is never filled in, even when it reads "$Key".
            out.emplace_back(json_object_get_string(t.get()), static_cast<std::size_t>(json_object_get_string_len(t.get())));
            continue;
        }
        json_object *copy = nullptr;
        // Fill changes the object in place. Without a copy, the first request's values would
        // replace the placeholders and go out to every later request.
        if (json_object_deep_copy(t.get(), &copy, nullptr) != 0) throw std::bad_alloc();
        JsonPtr answer(copy);
        Fill(answer.get(), request);
        // PLAIN leaves out blanks between members, and NOSLASHESCAPE writes "a/b" and not "a\/b".
        // With {"ZoomIn":1} as the request, {"Zoom":"$ZoomIn"} goes out as {"Zoom":1}, and without
        // that member as {}.
        out.emplace_back(json_object_to_json_string_ext(answer.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE));
    }
    return out;
}

}  // namespace aptool
