#include "contract/Schema.h"

#include <json-c/json.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bind/Contract.h"
#include "contract/Takes.h"
#include "decode/Outbound.h"
#include "text/Json.h"

namespace aptool::contract {

namespace {

json_object *Text(std::string_view s) { return json_object_new_string_len(s.data(), static_cast<int>(s.size())); }

void Put(json_object *o, const char *key, json_object *v) { json_object_object_add(o, key, v); }

void PutTakes(json_object *s, const Takes &t) {
    const std::vector<const char *> names = TypeNames(t.types);
    if (names.size() == 1) {
        Put(s, "type", Text(names.front()));
    } else if (!names.empty()) {
        json_object *a = json_object_new_array();
        for (const char *n : names) json_object_array_add(a, Text(n));
        Put(s, "type", a);
    }
    // minimum and maximum hold for numbers only: a flag's boolean passes them
    switch (t.bound) {
        case Takes::Bound::None: break;
        case Takes::Bound::Whole:
            Put(s, "minimum", json_object_new_int64(t.min));
            Put(s, "maximum", json_object_new_int64(t.max));
            break;
        case Takes::Bound::Within:
            Put(s, "minimum", json_object_new_double(-t.most));
            Put(s, "maximum", json_object_new_double(t.most));
            break;
    }
}

json_object *MemberSchema(const Member &m);

// No member but those it names.
void Closed(json_object *o) { Put(o, "additionalProperties", json_object_new_boolean(false)); }

// `properties`, with a schema for each of the members added.
json_object *Properties(const Member *begin, const Member *end, json_object *properties) {
    for (const Member *m = begin; m != end; ++m) Put(properties, std::string(m->key).c_str(), MemberSchema(*m));
    return properties;
}

json_object *MemberSchema(const Member &m) {
    json_object *s = json_object_new_object();
    PutTakes(s, InboundTakes(m));
    if (m.kind == Kind::List) {
        json_object *items = json_object_new_object();
        Put(items, "type", Text("object"));
        Put(items, "properties", Properties(ElementsBegin(m), ElementsEnd(m), json_object_new_object()));
        Closed(items);
        Put(s, "items", items);
        // The library keeps the first entries and passes over the rest, so
        // a text with more loses some on the way: refused, as a value that
        // its field would change is.
        if (m.limit) Put(s, "maxItems", json_object_new_int64(m.limit));
        Put(s, "x-aprotocol-nonObject",
            Text(m.nonObject == NonObject::ZeroEntry ? "kept as an entry of zeros" : "skipped"));
    }
    if (m.kind == Kind::Chars) {
        // maxLength counts characters; the array holds bytes and its NUL
        Put(s, "x-aprotocol-maxBytes", json_object_new_int64(KeptBytes(m)));
        if (m.cut == Cut::FirstLine) Put(s, "x-aprotocol-cut", Text("first line"));
    }
    // read only when another member reads as 0: the positioning results
    if (!m.onlyWhenZero.empty()) Put(s, "x-aprotocol-readWhenZero", Text(m.onlyWhenZero));
    Put(s, "x-aprotocol-kind", Text(KindWords(m)));
    if (const std::string_view field = FieldName(m); !field.empty()) Put(s, "x-aprotocol-field", Text(field));
    return s;
}

json_object *Head(const char *title, const char *direction) {
    json_object *d = json_object_new_object();
    Put(d, "title", Text(title));
    Put(d, "x-aprotocol-direction", Text(direction));
    return d;
}

json_object *IdConst(int id) {
    json_object *c = json_object_new_object();
    Put(c, "const", json_object_new_int(id));
    return c;
}

json_object *Required(std::initializer_list<const char *> always, const std::vector<std::string> &more = {}) {
    json_object *r = json_object_new_array();
    for (const char *k : always)
        if (k) json_object_array_add(r, Text(k));
    for (const std::string &k : more) json_object_array_add(r, Text(k));
    return r;
}

json_object *InboundDef(const Message &msg) {
    json_object *d = Head(msg.handler, "inbound");
    Put(d, "type", Text("object"));
    json_object *properties = json_object_new_object();
    Put(properties, "Id", IdConst(msg.id));
    Put(d, "properties", Properties(msg.begin(), msg.end(), properties));
    // "Id" and the member without which it reaches no callback
    Put(d, "required", Required({"Id", msg.required}));
    Closed(d);
    return d;
}

json_object *OutboundDef(const outbound::Message &msg) {
    json_object *d = Head(msg.builder, "outbound");
    Put(d, "type", Text("object"));
    json_object *properties = json_object_new_object();
    Put(properties, "Id", IdConst(msg.id));
    std::vector<std::string> always;
    for (const outbound::Member &m : msg.members) {
        json_object *s = json_object_new_object();
        PutTakes(s, OutboundTakes(m));
        Put(properties, m.name.c_str(), s);
        if (m.always) always.push_back(m.name);
    }
    Put(d, "properties", properties);
    Put(d, "required", Required({"Id"}, always));
    // a builder the tool cannot call says nothing of its members
    if (msg.known)
        Closed(d);
    else
        Put(d, "$comment", Text("the tool cannot call its builder: its members are not known"));
    return d;
}

// A message's place in the document.
struct Def {
    int id;
    std::string name;  // under $defs: "in30409", "out40402"
    json_object *schema;
};

}  // namespace

const std::vector<int> &SchemaIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        for (const outbound::Message &m : outbound::All()) v.push_back(m.id);
        for (const Message &m : Inbound())
            if (std::find(v.begin(), v.end(), m.id) == v.end()) v.push_back(m.id);
        return v;
    }();
    return ids;
}

std::string SchemaText(const std::vector<int> &ids) {
    auto wanted = [&](int id) { return ids.empty() || std::find(ids.begin(), ids.end(), id) != ids.end(); };
    std::vector<Def> defs;
    for (const outbound::Message &m : outbound::All())
        if (wanted(m.id)) defs.push_back({m.id, "out" + std::to_string(m.id), OutboundDef(m)});
    for (const Message &m : Inbound())
        if (wanted(m.id)) defs.push_back({m.id, "in" + std::to_string(m.id), InboundDef(m)});

    JsonPtr root(json_object_new_object());
    json_object *r = root.get();
    Put(r, "$schema", Text("https://json-schema.org/draft/2020-12/schema"));
    Put(r, "title", Text("The messages of the navigation link"));
    Put(r, "description",
        Text("Every message of the link, checked by its \"Id\": an inbound one's members as its decoder reads "
             "them, an outbound one's as its builder writes them, each of the types and in the ranges that arrive "
             "unchanged, and no other member. Made by aprotocol schema from the library's own tables."));
    Put(r, "type", Text("object"));
    Put(r, "required", Required({"Id"}));

    // The identifiers in order, each with the messages it names: one, unless
    // an identifier were both inbound and outbound (none is), when a text
    // would be either.
    std::vector<std::pair<int, std::vector<const Def *>>> byId;
    for (const Def &d : defs) {
        auto at = std::find_if(byId.begin(), byId.end(), [&](const auto &e) { return e.first == d.id; });
        if (at == byId.end()) at = byId.insert(byId.end(), {d.id, {}});
        at->second.push_back(&d);
    }
    json_object *idEnum = json_object_new_array();
    for (const auto &e : byId) json_object_array_add(idEnum, json_object_new_int(e.first));
    json_object *idSchema = json_object_new_object();
    Put(idSchema, "enum", idEnum);
    json_object *properties = json_object_new_object();
    Put(properties, "Id", idSchema);
    Put(r, "properties", properties);

    // One if/then per identifier rather than a oneOf of the messages: a
    // validator then names the member that is wrong, not every message the
    // text is not.
    json_object *all = json_object_new_array();
    for (const auto &[id, named] : byId) {
        json_object *cond = json_object_new_object();
        json_object *ifProps = json_object_new_object();
        Put(ifProps, "Id", IdConst(id));
        Put(cond, "properties", ifProps);
        Put(cond, "required", Required({"Id"}));
        auto ref = [](const Def *d) {
            json_object *o = json_object_new_object();
            Put(o, "$ref", Text("#/$defs/" + d->name));
            return o;
        };
        json_object *then = nullptr;
        if (named.size() == 1) {
            then = ref(named.front());
        } else {
            json_object *any = json_object_new_array();
            for (const Def *d : named) json_object_array_add(any, ref(d));
            then = json_object_new_object();
            Put(then, "anyOf", any);
        }
        json_object *step = json_object_new_object();
        Put(step, "if", cond);
        Put(step, "then", then);
        json_object_array_add(all, step);
    }
    Put(r, "allOf", all);

    json_object *jdefs = json_object_new_object();
    for (const Def &d : defs) Put(jdefs, d.name.c_str(), d.schema);
    Put(r, "$defs", jdefs);

    std::string out = json_object_to_json_string_ext(
        r, JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_SPACED | JSON_C_TO_STRING_NOSLASHESCAPE);
    out += '\n';
    return out;
}

}  // namespace aptool::contract
