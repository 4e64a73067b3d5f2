// aprotocol list: the catalogue, as a table, as JSON or as the Markdown page
// docs/messages.md.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "bind/Bindings.h"
#include "bind/Catalogue.h"
#include "bind/Contract.h"
#include "bind/Index.h"
#include "cmd/Commands.h"
#include "contract/Takes.h"
#include "decode/Outbound.h"
#include "text/OutputLine.h"

namespace aptool {

namespace cat = aprot::catalogue;

namespace {

const char *FormName(cat::Form f) {
    switch (f) {
        case cat::Form::Template: return "template";
        case cat::Form::Json: return "json-c";
        case cat::Form::Bare: return "bare query";
    }
    return "";
}

const char *DecoderName(cat::Decoder d) {
    switch (d) {
        case cat::Decoder::Dispatcher: return "dispatcher";
        case cat::Decoder::Map: return "ParaseMap";
        case cat::Decoder::Guide: return "ParaseGuideInfo";
        case cat::Decoder::Location: return "ParaseLocData";
        case cat::Decoder::HostOnly: return "host only";
    }
    return "";
}

const char *KindName(cat::Registration k) { return k == cat::Registration::RefusesNull ? "refuses NULL" : "plain"; }

std::string FormText(const cat::Outbound &m) {
    std::string s = FormName(m.form);
    if (m.form != cat::Form::Json) s += " " + std::to_string(m.block);
    return s;
}

std::string Pad(std::string s, std::size_t w) {
    if (s.size() < w) s += std::string(w - s.size(), ' ');
    return s + "  ";
}

void Plain() {
    std::printf("%s%s%s%s%s\n", Pad("ID", 5).c_str(), Pad("DIR", 3).c_str(), Pad("FUNCTION", 34).c_str(),
                Pad("FORM/DECODER", 15).c_str(), "REGISTRATION");
    for (const index::Out &o : index::Outbound()) {
        const cat::Outbound &m = *o.row;
        std::printf("%s%s%s%s\n", Pad(std::to_string(m.id), 5).c_str(), Pad("out", 3).c_str(), Pad(m.builder, 34).c_str(),
                    FormText(m).c_str());
    }
    for (const index::In &i : index::Inbound()) {
        const cat::Inbound &r = *i.row;
        std::printf("%s%s%s%s%s%s\n", Pad(r.id ? std::to_string(r.id) : "-", 5).c_str(), Pad("in", 3).c_str(),
                    Pad(r.handler, 34).c_str(), Pad(DecoderName(r.decoder), 15).c_str(), r.registration,
                    r.kind == cat::Registration::RefusesNull ? " (refuses NULL)" : "");
    }
}

void Bounds(Out &o, const contract::Takes &t) {
    switch (t.bound) {
        case contract::Takes::Bound::None: return;
        case contract::Takes::Bound::Whole:
            o.Key("min");
            o.Int(t.min);
            o.Key("max");
            o.Int(t.max);
            return;
        case contract::Takes::Bound::Within:
            o.Key("min");
            o.Real(-t.most);
            o.Key("max");
            o.Real(t.most);
            return;
    }
}

// An inbound message's members: the kind of field each lands in, the
// values that arrive unchanged, a char array's size, a list's elements.
void InboundMembers(Out &o, const contract::Member *begin, const contract::Member *end, const char *required) {
    o.BeginArray();
    for (const contract::Member *m = begin; m != end; ++m) {
        o.BeginObject();
        o.Key("key");
        o.Text(m->key);
        o.Key("kind");
        o.Text(contract::KindWords(*m));
        Bounds(o, contract::InboundTakes(*m));
        if (m->kind == contract::Kind::Chars) {
            o.Key("bytes");
            o.UInt(m->bytes);
            if (m->cut == contract::Cut::FirstLine) {
                o.Key("cut");
                o.Text("first line");
            }
        }
        if (m->kind == contract::Kind::List) {
            o.Key("elements");
            InboundMembers(o, contract::ElementsBegin(*m), contract::ElementsEnd(*m), nullptr);
            if (m->limit) {
                o.Key("limit");
                o.UInt(m->limit);
            }
        }
        if (!m->onlyWhenZero.empty()) {
            o.Key("readWhenZero");
            o.Text(m->onlyWhenZero);
        }
        o.Key("required");
        o.Bool(required != nullptr && m->key == required);
        o.Key("field");
        if (const std::string_view f = contract::FieldName(*m); !f.empty())
            o.Text(f);
        else
            o.Null();
        o.EndObject();
    }
    o.EndArray();
}

// An outbound message's members: their JSON types, and whether every text
// holds them.
void OutboundMembers(Out &o, const outbound::Message &msg) {
    o.BeginArray();
    for (const outbound::Member &m : msg.members) {
        const contract::Takes t = contract::OutboundTakes(m);
        o.BeginObject();
        o.Key("key");
        o.Text(m.name);
        o.Key("types");
        o.BeginArray();
        for (const char *n : contract::TypeNames(t.types)) o.Text(n);
        o.EndArray();
        Bounds(o, t);
        o.Key("required");
        o.Bool(m.always);
        o.EndObject();
    }
    o.EndArray();
}

void Json() {
    std::printf("[\n");
    bool first = true;
    auto row = [&](const Out &o) {
        std::printf("%s  %s", first ? "" : ",\n", o.str().c_str());
        first = false;
    };
    for (const index::Out &out : index::Outbound()) {
        const cat::Outbound &m = *out.row;
        Out o(Out::Form::Json);
        o.BeginObject();
        o.Key("id");
        o.Int(m.id);
        o.Key("direction");
        o.Text("outbound");
        o.Key("builder");
        o.Text(m.builder);
        o.Key("form");
        o.Text(FormName(m.form));
        o.Key("block");
        if (m.form == cat::Form::Json)
            o.Null();
        else
            o.UInt(m.block);
        o.Key("templates");
        o.BeginArray();
        if (m.templ) o.Text(m.templ);
        if (m.templ2) o.Text(m.templ2);
        o.EndArray();
        if (const outbound::Message *msg = outbound::ById(m.id); msg && msg->known) {
            o.Key("members");
            OutboundMembers(o, *msg);
        }
        o.EndObject();
        row(o);
    }
    for (const index::In &in : index::Inbound()) {
        const cat::Inbound &r = *in.row;
        Out o(Out::Form::Json);
        o.BeginObject();
        o.Key("id");
        if (r.id)
            o.Int(r.id);
        else
            o.Null();
        o.Key("direction");
        o.Text("inbound");
        o.Key("handler");
        o.Text(r.handler);
        o.Key("decoder");
        o.Text(DecoderName(r.decoder));
        o.Key("registration");
        o.Text(r.registration);
        o.Key("registrationKind");
        o.Text(KindName(r.kind));
        if (const InboundEntry *e = in.binding) {
            o.Key("callbackValues");
            o.BeginArray();
            for (std::size_t i = 0; i < e->names.size(); ++i) {
                o.BeginObject();
                o.Key("name");
                o.Text(e->names[i]);
                o.Key("type");
                o.Text(e->types[i]);
                o.EndObject();
            }
            o.EndArray();
            if (e->needs) {
                o.Key("needs");
                o.Text(e->needs);
            }
        }
        if (const contract::Message *msg = r.id ? contract::InboundById(r.id) : nullptr) {
            o.Key("members");
            InboundMembers(o, msg->begin(), msg->end(), msg->required);
        }
        o.EndObject();
        row(o);
    }
    std::printf("\n]\n");
}

std::string Code(const char *s) { return std::string("`") + s + "`"; }

// What arrives as it was sent, for people: "0 to 255", "a text of at most 63 bytes".
std::string ArrivesWords(const contract::Member &m) {
    switch (m.kind) {
        case contract::Kind::Flag: return "0 or 1, or a boolean";
        case contract::Kind::Real64: return "any number";
        case contract::Kind::Text: return "any text";
        case contract::Kind::Chars:
            return std::string(m.cut == contract::Cut::FirstLine ? "its first line, " : "a text of ") + "at most " +
                   std::to_string(contract::KeptBytes(m)) + " bytes";
        case contract::Kind::List:
            return std::string("an array of ") + (m.limit ? "at most " + std::to_string(m.limit) + " " : "") +
                   "objects (" + (m.limit ? "more are not read; " : "") + "an entry that is not an object " +
                   (m.nonObject == contract::NonObject::ZeroEntry ? "reads as zeros)" : "is skipped)");
        default: return contract::BoundWords(contract::InboundTakes(m));
    }
}

void InboundRows(int id, const std::string &prefix, const contract::Member *begin, const contract::Member *end,
                 const char *required) {
    for (const contract::Member *m = begin; m != end; ++m) {
        const std::string key = prefix + std::string(m->key);
        const std::string_view field = contract::FieldName(*m);
        std::string arrives = ArrivesWords(*m);
        if (!m->onlyWhenZero.empty()) arrives += "; read only when `" + std::string(m->onlyWhenZero) + "` is 0";
        std::printf("| %d | %s | %s | %s | %s | %s |\n", id, Code(key.c_str()).c_str(), contract::KindWords(*m).c_str(),
                    arrives.c_str(), required != nullptr && m->key == required ? "yes" : "",
                    field.empty() ? "" : Code(std::string(field).c_str()).c_str());
        if (m->kind == contract::Kind::List)
            InboundRows(id, key + "[].", contract::ElementsBegin(*m), contract::ElementsEnd(*m), nullptr);
    }
}

// Every member of every message, both ways; the schema says the same.
void MarkdownMembers() {
    std::printf(
        "\n## Members of the outbound messages\n\n"
        "Each member a builder writes besides \"Id\", with its JSON type (an integer within int32). \"Always\"\n"
        "marks a member of every text of the message, whatever the arguments. A message not listed holds\n"
        "its \"Id\" alone. `aprotocol schema` says the same as a JSON Schema.\n\n"
        "| Id | Member | Type | Always |\n"
        "|---|---|---|---|\n");
    for (const outbound::Message &m : outbound::All())
        for (const outbound::Member &mb : m.members) {
            std::string types;
            for (const char *n : contract::TypeNames(contract::OutboundTakes(mb).types))
                types += (types.empty() ? "" : " or ") + std::string(n);
            std::printf("| %d | %s | %s | %s |\n", m.id, Code(mb.name.c_str()).c_str(), types.c_str(),
                        mb.always ? "yes" : "");
        }
    std::printf(
        "\n## Members of the inbound messages\n\n"
        "Each member a decoder reads, the kind of field its value lands in, and the values that arrive as they\n"
        "were sent: the library converts the others (300 in a uint8 arrives as 44, \"80\" in an int32 as 80, a\n"
        "longer text in a `char[N]` is cut to N - 1 bytes). \"Needs\" marks the member without which the message\n"
        "reaches no callback; \"Field\" is where the value lands. A list's entries follow it (`Data[].Lon`). A\n"
        "message not listed holds its \"Id\" alone; a member not listed is not read.\n\n"
        "| Id | Member | Kind | Arrives unchanged | Needs | Field |\n"
        "|---|---|---|---|---|---|\n");
    for (const contract::Message &m : contract::Inbound()) InboundRows(m.id, "", m.begin(), m.end(), m.required);
}

void Markdown() {
    std::printf(
        "# Messages\n\n"
        "Generated by `aprotocol list --markdown` from the library's catalogue; do not edit it by hand\n"
        "(`cmake --build build --target messages-doc` writes it again).\n\n"
        "## Outbound: head unit to navigation application\n\n"
        "Template messages fill a block of the size given (bytes) with the text and zeros behind it; json-c\n"
        "messages come in a block of exactly the text's length plus one. `AProtocolSingleQuery(id)` builds the\n"
        "bare query `{\"Id\":%%d}` of any identifier.\n\n"
        "| Id | Builder | Form | Block | Template |\n"
        "|---|---|---|---|---|\n");
    for (const index::Out &o : index::Outbound()) {
        const cat::Outbound &m = *o.row;
        std::string t;
        if (m.templ) t = Code(m.templ);
        if (m.templ2) t += " or " + Code(m.templ2);
        std::printf("| %d | %s | %s | %s | %s |\n", m.id, Code(m.builder).c_str(), FormName(m.form),
                    m.form == cat::Form::Json ? "exact" : std::to_string(m.block).c_str(), t.c_str());
    }
    std::printf(
        "\n## Inbound: navigation application to head unit\n\n"
        "Every other identifier is parsed, shown to the debug hook and dropped. Handlers marked \"host only\"\n"
        "are reached by no identifier; the host calls them itself. A member under \"Needs\" is one without\n"
        "which the message reaches no callback.\n\n"
        "| Id | Decoded by | Receive handler | Registration | Kind | Callback receives | Needs |\n"
        "|---|---|---|---|---|---|---|\n");
    for (const index::In &in : index::Inbound()) {
        const cat::Inbound &r = *in.row;
        std::string values, needs;
        if (const InboundEntry *e = in.binding) {
            for (std::size_t i = 0; i < e->names.size(); ++i)
                values += (values.empty() ? "" : ", ") + Code(e->names[i]) + " " + e->types[i];
            if (e->names.empty()) values = "nothing";
            if (e->needs) needs = "\"" + std::string(e->needs) + "\"";
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", r.id ? std::to_string(r.id).c_str() : "none",
                    DecoderName(r.decoder), Code(r.handler).c_str(), Code(r.registration).c_str(), KindName(r.kind),
                    values.c_str(), needs.c_str());
    }
    MarkdownMembers();
}

// What the tool cannot build or print. It binds every row's functions from
// the row itself, so no row lacks an entry and no entry a row; what can
// still be missing is what a builder writes: a row whose builder gave no
// text with any of the arguments decode tries, so that decode cannot check
// that row's texts.
int Missing() {
    int missing = 0;
    for (const outbound::Message &m : outbound::All()) {
        if (m.known) continue;
        std::printf("%d %s: the tool cannot learn what its builder writes\n", m.id, m.builder);
        ++missing;
    }
    if (missing == 0) std::puts("(none)");  // said, so that an empty answer is not taken for a failure
    return missing ? kInput : kOk;
}

struct NameVisitor {
    std::string s;
    template <class F>
    void operator()(const char *name, const F &) {
        s += ' ';
        s += name;
    }
    template <class P, class N>
    void Bytes(const char *p, const P &, const char *n, const N &) {
        s += std::string(" ") + p + " " + n;
    }
};

template <class... R>
void Records() {
    auto one = [](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T r{};
        NameVisitor v;
        VisitFields(r, v);
        std::printf("%s:%s\n", RecordName(tag), v.s.c_str());
    };
    (one(static_cast<R *>(nullptr)), ...);
}

// Missing: the catalogue rows the tool has no entry for, and entries that
// match no row. Records: every record's fields as the tool knows them.
enum class ListForm { Plain, Json, Markdown, Missing, Records };

int RunList(ListForm form) {
    switch (form) {
        case ListForm::Plain: Plain(); break;
        case ListForm::Json: Json(); break;
        case ListForm::Markdown: Markdown(); break;
        case ListForm::Missing: return Missing();
        case ListForm::Records: Records<APTOOL_ALL_RECORDS>(); break;
    }
    return kOk;
}

}  // namespace

Command AddList(CLI::App &tool) {
    struct Flags {
        bool json = false, markdown = false, missing = false, records = false;
    };
    auto f = std::make_shared<Flags>();
    CLI::App *lst = tool.add_subcommand("list", "List every message identifier of the catalogue.");
    auto *j = lst->add_flag("--json", f->json, "As JSON.");
    auto *m = lst->add_flag("--markdown", f->markdown, "As Markdown (docs/messages.md).")->excludes(j);
    auto *mi = lst->add_flag("--missing", f->missing,
                             "Only the catalogue rows this tool cannot build or print, or (none) "
                             "(exit status 1 if there are any).")
                   ->excludes(j)
                   ->excludes(m);
    lst->add_flag("--records", f->records, "The fields of every record, as the tool names them.")
        ->excludes(j)
        ->excludes(m)
        ->excludes(mi);
    return {lst, [f] {
                return RunList(f->json       ? ListForm::Json
                               : f->markdown ? ListForm::Markdown
                               : f->missing  ? ListForm::Missing
                               : f->records  ? ListForm::Records
                                             : ListForm::Plain);
            }};
}

}  // namespace aptool
