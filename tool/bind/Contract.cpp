#include "bind/Contract.h"

#include <cstdint>
#include <type_traits>

#include "bind/Catalogue.h"
#include "common/Members.h"
#include "text/Escape.h"
#include "text/OutputLine.h"

namespace aptool::contract {

namespace lib = aprot::contract;

const Member *Message::Find(std::string_view key) const {
    for (const Member &m : *this)
        if (m.key == key) return &m;
    return nullptr;
}

const std::vector<Message> &Inbound() {
    static const std::vector<Message> all = [] {
        std::vector<Message> v;
        for (std::size_t i = 0; i < lib::kTables.size(); ++i) {
            const lib::Table &t = lib::kTables[i];
            if (t.id == 0) continue;  // the handlers only the host calls
            const cat::Inbound &row = cat::kInbound[i];
            v.push_back(Message{t.id, row.handler, row.required, t.members, t.count});
        }
        return v;
    }();
    return all;
}

const Message *InboundById(int id) {
    for (const Message &m : Inbound())
        if (m.id == id) return &m;
    return nullptr;
}

const Member *FindElement(const Member &list, std::string_view key) {
    for (const Member *e = ElementsBegin(list); e != ElementsEnd(list); ++e)
        if (e->key == key) return e;
    return nullptr;
}

std::string_view FieldName(const Member &m) {
    const std::size_t dot = m.value.rfind('.');
    return dot == std::string_view::npos ? m.value : m.value.substr(dot + 1);
}

bool Unchanged(Kind k, Range *r) {
    switch (k) {
        case Kind::Int: *r = {INT32_MIN, INT32_MAX}; return true;
        case Kind::UInt: *r = {0, INT32_MAX}; return true;
        case Kind::Int16: *r = {INT16_MIN, INT16_MAX}; return true;
        case Kind::UInt8: *r = {0, UINT8_MAX}; return true;
        case Kind::Flag: *r = {0, 1}; return true;
        default: return false;
    }
}

bool IsReal(Kind k) { return k == Kind::Real32 || k == Kind::Real64; }
bool IsText(Kind k) { return k == Kind::Text || k == Kind::Chars; }

std::string KindWords(const Member &m) {
    switch (m.kind) {
        case Kind::Int: return "int32";
        case Kind::UInt: return "uint32 read as int32";
        case Kind::Int16: return "int16";
        case Kind::UInt8: return "uint8";
        case Kind::Flag: return "flag";
        case Kind::Real32: return "float";
        case Kind::Real64: return "double";
        case Kind::Text: return "text";
        case Kind::Chars: return "char[" + std::to_string(m.bytes) + "]";
        case Kind::List: return "list";
    }
    return "";
}

namespace {

// A text as JSON writes it, escaped as the tool writes every text.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    AppendJsonText(out, s.data(), s.size());
    return out + '"';
}

// What a field of type T holds after the library's store, written as the
// tool writes values (a float in its shortest text, 0.1 for 0.1f).
template <class T>
std::string Through(json_object *v) {
    T f{};
    aprot::Store(f, v);
    Out o(Out::Form::Text);
    if constexpr (std::is_same_v<T, bool>)
        o.Bool(f);
    else if constexpr (std::is_floating_point_v<T>)
        o.Real(f);
    else if constexpr (std::is_signed_v<T>)
        o.Int(f);
    else
        o.UInt(f);
    return o.str();
}

}  // namespace

std::string Arrives(const Member &m, json_object *v) {
    switch (m.kind) {
        case Kind::Int: return Through<int32_t>(v);
        case Kind::UInt: return Through<uint32_t>(v);
        case Kind::Int16: return Through<int16_t>(v);
        case Kind::UInt8: return Through<uint8_t>(v);
        case Kind::Flag: return aprot::JsonInt(v) != 0 ? "1" : "0";
        case Kind::Real32: return Through<float>(v);
        case Kind::Real64: return Through<double>(v);
        case Kind::Text: return Quoted(json_object_get_string(v));
        case Kind::Chars: {
            std::string s = json_object_get_string(v);
            if (m.cut == Cut::FirstLine) s = s.substr(0, s.find('\n'));
            // ZtStrlcpy's cut: the first bytes - 1 bytes, on a byte
            if (m.bytes > 0 && s.size() > m.bytes - 1) s.resize(m.bytes - 1);
            return Quoted(s);
        }
        case Kind::List: return "";
    }
    return "";
}

}  // namespace aptool::contract
