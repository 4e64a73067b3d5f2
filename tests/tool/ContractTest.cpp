// The members the library describes against what its decoders do: every
// member of every inbound message is sent at the edges of its kind, and the
// value must land where the description says, as the description's reading
// (Arrives) says; a field's name in place of its key changes nothing. A
// description that disagrees with its decoder in key, place, kind or size
// fails here.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cmath>
#include <string>
#include <vector>

#include "bind/Contract.h"
#include "decode/TextDecoder.h"

namespace {

using namespace aptool;
using contract::Kind;
using contract::Member;

// The first delivery's values of one text, as compact JSON at `path` (all of
// them for an empty one); empty when the text delivered nothing, "<none>"
// when the path is not there.
std::string ValueAt(const std::string &text, const std::string &path) {
    TextDecoder d(false, false);
    d.SetQuiet();
    std::string got;
    d.Listen([&](const DecodedLine &l) {
        if (l.deliveries.empty()) return;
        const Value &all = l.deliveries.front().values;
        const Value v = path.empty() ? all : all.Path(path);
        got = v ? v.Json() : "<none>";
    });
    d.OneText(text.c_str(), text.size(), "t", 1);
    return got;
}

std::string Values(const std::string &text) { return ValueAt(text, ""); }

// A value of the member's kind that is never its default, and one beyond
// what it holds (empty when every value of the JSON type is held).
struct Probe {
    std::string inside, beyond;
};

Probe ProbeOf(const Member &m) {
    switch (m.kind) {
        case Kind::Int: return {"2147483647", "-2147483649"};
        case Kind::UInt: return {"2147483647", "-1"};
        case Kind::Int16: return {"-32768", "32768"};
        case Kind::UInt8: return {"255", "300"};
        case Kind::Flag: return {"true", "7"};
        case Kind::Real32: return {"0.5", "1e39"};
        case Kind::Real64: return {"-0.25", ""};
        case Kind::Text: return {"\"aGk=\"", ""};
        case Kind::Chars: {
            const std::string full(m.bytes - 1, 'a');
            if (m.cut == contract::Cut::FirstLine) return {'"' + full + '"', "\"ab\\ncd\""};
            return {'"' + full + '"', '"' + full + "b\""};
        }
        case Kind::List: return {};
    }
    return {};
}

// The number or text a JSON value names, for comparing the tree's compact
// JSON with Arrives' (a bool field prints true where Arrives says 1).
std::string Normal(std::string json) {
    // the tree writes what JSON has no number for as a text
    if (json == "\"Infinity\"" || json == "\"-Infinity\"" || json == "\"NaN\"") json = json.substr(1, json.size() - 2);
    json_object *o = json_tokener_parse(json.c_str());
    std::string s;
    if (json_object_is_type(o, json_type_boolean))
        s = json_object_get_boolean(o) ? "1" : "0";
    else if (json_object_is_type(o, json_type_double) || json_object_is_type(o, json_type_int)) {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", json_object_get_double(o));
        s = b;
    } else if (o == nullptr)
        s = json;  // Infinity
    else
        s = json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN);
    json_object_put(o);
    return s;
}

// The text of message `m` with `member` set to `value`, after what it
// needs to deliver it: "Ret" 0 (the positioning values come only with it)
// and its required member.
std::string TextWith(const contract::Message &m, std::string_view key, const std::string &value) {
    std::string t = "{\"Id\":" + std::to_string(m.id);
    if (key != "Ret" && m.Find("Ret")) t += ",\"Ret\":0";
    if (m.required && key != m.required && std::string_view(m.required) != "Ret") {
        const Member *r = m.Find(m.required);
        t += ",\"" + std::string(m.required) + "\":" + (contract::IsText(r->kind) ? "\"x\"" : "1");
    }
    if (!key.empty()) t += ",\"" + std::string(key) + "\":" + value;
    return t + "}";
}

std::string Arrives(const Member &m, const std::string &json) {
    json_object *v = json_tokener_parse(json.c_str());
    std::string a = contract::Arrives(m, v);
    json_object_put(v);
    return a;
}

TEST(Contract, EveryMemberLandsWhereItsDescriptionSaysAsItsReadingSays) {
    ASSERT_FALSE(contract::Inbound().empty());
    for (const contract::Message &m : contract::Inbound()) {
        for (const Member &mb : m) {
            if (mb.kind == Kind::List || mb.value.empty()) continue;
            SCOPED_TRACE(std::to_string(m.id) + " " + std::string(mb.key));
            const Probe p = ProbeOf(mb);
            const std::string path(mb.value);
            const std::string inside = TextWith(m, mb.key, p.inside);
            const std::string got = ValueAt(inside, path);
            ASSERT_NE(got, "<none>") << "no value at " << path;
            EXPECT_EQ(Normal(got), Normal(Arrives(mb, p.inside))) << inside;
            // a value the kind holds arrives as sent
            EXPECT_EQ(Normal(got), Normal(p.inside == "true" ? "1" : p.inside)) << inside;
            if (!p.beyond.empty()) {
                const std::string beyond = TextWith(m, mb.key, p.beyond);
                const std::string b = ValueAt(beyond, path);
                EXPECT_EQ(Normal(b), Normal(Arrives(mb, p.beyond))) << beyond;
                EXPECT_NE(Normal(b), Normal(p.beyond)) << beyond << " arrived as sent";
            }
            // the field's name is not a key the decoder reads
            const std::string_view field = contract::FieldName(mb);
            if (field != mb.key && !m.Find(field)) {
                EXPECT_EQ(Values(TextWith(m, field, p.inside)), Values(TextWith(m, "", ""))) << field;
            }
        }
    }
}

TEST(Contract, ListElementsLandInTheirEntriesWithinTheLimit) {
    int lists = 0;
    for (const contract::Message &m : contract::Inbound()) {
        for (const Member &list : m) {
            if (list.kind != Kind::List) continue;
            ++lists;
            SCOPED_TRACE(std::to_string(m.id) + " " + std::string(list.key));
            const std::string path(list.value);
            for (const Member *e = contract::ElementsBegin(list); e != contract::ElementsEnd(list); ++e) {
                const Probe p = ProbeOf(*e);
                const std::string text = TextWith(m, list.key, "[{\"" + std::string(e->key) + "\":" + p.inside + "}]");
                const std::string got = ValueAt(text, path + ".0." + std::string(e->value));
                EXPECT_EQ(Normal(got), Normal(Arrives(*e, p.inside))) << text;
            }
            // one more element than the limit keeps the limit; a non-object
            // is skipped or keeps its place
            const std::size_t n = list.limit ? list.limit + 1 : 3;
            std::string many = "[5";
            for (std::size_t i = 1; i < n; ++i) many += ",{}";
            many += "]";
            json_object *v = json_tokener_parse(ValueAt(TextWith(m, list.key, many), path).c_str());
            ASSERT_TRUE(json_object_is_type(v, json_type_array));
            const std::size_t kept = json_object_array_length(v);
            json_object_put(v);
            if (list.limit) {
                EXPECT_EQ(kept, list.limit);
            } else {
                EXPECT_EQ(kept, list.nonObject == contract::NonObject::Skipped ? n - 1 : n);
            }
        }
    }
    EXPECT_GT(lists, 0);
}

TEST(Contract, AMemberReadOnlyWhenItsGateIsZeroIsNotReadOtherwise) {
    int gated = 0;
    for (const contract::Message &m : contract::Inbound()) {
        for (const Member &mb : m) {
            if (mb.onlyWhenZero.empty()) continue;
            ++gated;
            SCOPED_TRACE(std::to_string(m.id) + " " + std::string(mb.key));
            ASSERT_NE(m.Find(mb.onlyWhenZero), nullptr);
            const std::string id = "{\"Id\":" + std::to_string(m.id) + ",\"" + std::string(mb.onlyWhenZero) + "\":";
            const std::string member = ",\"" + std::string(mb.key) + "\":" +
                                       (mb.kind == Kind::List ? "[{}]" : ProbeOf(mb).inside) + "}";
            // read with 0, the same as without it with 1
            EXPECT_NE(Values(id + "0" + member), Values(id + "0}"));
            EXPECT_EQ(Values(id + "1" + member), Values(id + "1}"));
        }
    }
    EXPECT_GT(gated, 0);
}

TEST(Contract, EveryDecodedRowIsDescribedAndItsRequiredMemberIsOneOfIts) {
    for (const contract::Message &m : contract::Inbound()) {
        SCOPED_TRACE(m.id);
        ASSERT_NE(contract::InboundById(m.id), nullptr);
        if (m.required) {
            const Member *r = m.Find(m.required);
            ASSERT_NE(r, nullptr);
            // without it nothing is delivered
            std::string without = "{\"Id\":" + std::to_string(m.id) + "}";
            EXPECT_EQ(Values(without), "");
        }
    }
    EXPECT_EQ(contract::InboundById(40000), nullptr);
}

}  // namespace
