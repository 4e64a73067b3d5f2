// Values as the tool holds them between whoever hands them over (a library
// callback, a checked outbound text) and whoever shows or reads them: one
// flat list of nodes in the order they were put, their texts copied into one
// buffer. Put once; printed in either of Out's forms, and read as values (a
// member by name, an entry by place, a number, a text's bytes) by everyone
// else. The text form's shortening travels with the values: a record field
// that holds its default, and the default entries at the end of a fixed
// array, are marked when put and left out only when printed in that form.
#ifndef APROTOCOL_TOOL_TEXT_VALUETREE_H
#define APROTOCOL_TOOL_TEXT_VALUETREE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/OutputLine.h"

namespace aptool {

class ValueTree;

// One value of a tree: a place in it, cheap to copy, valid while the tree
// holds what it held when the value was taken. An empty Value stands for
// none (a member that is not there); every reading of it gives nothing.
class Value {
public:
    enum class Kind : unsigned char { None, Object, Array, Int, UInt, Double, Float, Bool, Null, Text, Bytes };

    Value() = default;
    Kind kind() const;
    explicit operator bool() const { return tree_ != nullptr; }

    // The member of an object by name, the entry of an array by place.
    Value Member(std::string_view name) const;
    Value Entry(std::size_t i) const;
    // The part a dotted path names: "ret", "info.szName", "list.0.szName"
    // (a number picks an array entry).
    Value Path(std::string_view path) const;
    // Members of an object, entries of an array; 0 for anything else.
    std::size_t Size() const;
    // The first member or entry, and the one after this one.
    Value First() const;
    Value Next() const;
    // Inside an object: the member's name.
    std::string_view Name() const;

    // A number as its printed text reads back: a float is the double its
    // shortest text names (0.1f is 0.1), an integer its value. NaN for
    // anything but a number.
    double Number() const;
    // The bytes of a text, or of binary data; empty for anything else.
    std::string_view Text() const;
    bool IsNull() const { return kind() == Kind::Null; }

    // Written as one value in o's form.
    void Write(Out &o) const;
    // An object's members written one after the other into the object or
    // bare sequence that `o` has open.
    void WriteMembers(Out &o) const;
    // Compact JSON, as Out writes it.
    std::string Json() const;

private:
    friend class ValueTree;
    Value(const ValueTree *t, std::uint32_t at, std::uint32_t limit) : tree_(t), at_(at), limit_(limit) {}
    const ValueTree *tree_ = nullptr;
    std::uint32_t at_ = 0;
    std::uint32_t limit_ = 0;  // the end of the container it is in: no sibling from there
};

class ValueTree {
public:
    // Empties the tree, keeping its room for the next values.
    void Clear();
    // Whether the text form's shortening is marked (MarkDefault, EndArray's
    // `kept`) as the values are put; off, the text form shows everything.
    // Off by default: JSON and the readers never look at the marks.
    void SetMarking(bool on) { marking_ = on; }
    bool Marking() const { return marking_; }

    // Putting values, with the calls Out takes: a container opened and
    // closed, a name before each member of an object. A name is not
    // copied: it must outlive the tree's values (the catalogue's and the
    // records' names do). The next value goes to place Size().
    void BeginObject() { Open(Value::Kind::Object); }
    void EndObject() { Close(kAll); }
    void BeginArray() { Open(Value::Kind::Array); }
    // `kept`: the entries the text form shows (those after them hold their
    // default; it writes "+N empty" for them).
    void EndArray(std::size_t kept = kAll) { Close(kept); }
    void Key(std::string_view name) { key_ = name; }
    void Int(long long v) { Put(Value::Kind::Int).i = v; }
    void UInt(unsigned long long v) { Put(Value::Kind::UInt).u = v; }
    void Real(double v) { Put(Value::Kind::Double).d = v; }
    void Real(float v) { Put(Value::Kind::Float).f = v; }
    void Bool(bool v) { Put(Value::Kind::Bool).b = v; }
    void Null() { Put(Value::Kind::Null); }
    void Text(const char *p, std::size_t n) { Copy(Value::Kind::Text, p, n); }
    void Text(std::string_view s) { Text(s.data(), s.size()); }
    void Bytes(const unsigned char *p, std::size_t n) { Copy(Value::Kind::Bytes, reinterpret_cast<const char *>(p), n); }
    // The member at `at` holds its default: the text form leaves it out.
    void MarkDefault(std::size_t at) { nodes_[at].isDefault = true; }
    // Whether the value at `at` prints as `v` does, in either form (of the
    // same type: a float as the same float, NaN as NaN, -0 apart from 0).
    bool PrintsAs(std::size_t at, Value v) const;

    // The value put at `at` (the first one: 0).
    Value At(std::size_t at) const {
        const auto a = static_cast<std::uint32_t>(at);
        return Value(this, a, nodes_[a].end);
    }
    std::size_t Size() const { return nodes_.size(); }

    static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

private:
    friend class Value;
    struct Node {
        Value::Kind kind;
        bool isDefault = false;
        std::uint32_t end = 0;  // the place after the node and everything inside it
        std::string_view name;  // inside an object: the member's name
        union {
            long long i;
            unsigned long long u;
            double d;
            float f;
            bool b;
            struct {
                std::uint32_t at, size;  // a text's bytes in text_
            } s;
            struct {
                std::uint32_t count, kept;  // a container's entries, those the text form shows
            } c;
        };
        Node() : i(0) {}
    };
    Node &Put(Value::Kind k);
    void Copy(Value::Kind k, const char *p, std::size_t n);
    void Open(Value::Kind k);
    void Close(std::size_t kept);
    const Node &NodeAt(std::uint32_t at) const { return nodes_[at]; }
    void WriteNode(Out &o, std::uint32_t at) const;
    void WriteMembersOf(Out &o, std::uint32_t at) const;

    std::vector<Node> nodes_;
    std::string text_;
    std::vector<std::uint32_t> open_;  // containers being put
    std::string_view key_;
    bool marking_ = false;
};

}  // namespace aptool

#endif
