#include "text/ValueTree.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace aptool {

void ValueTree::Clear() {
    nodes_.clear();
    text_.clear();
    open_.clear();
    key_ = {};
}

ValueTree::Node &ValueTree::Put(Value::Kind k) {
    if (!open_.empty()) ++nodes_[open_.back()].c.count;
    Node &n = nodes_.emplace_back();
    n.kind = k;
    n.end = static_cast<std::uint32_t>(nodes_.size());
    n.name = key_;
    key_ = {};
    return n;
}

void ValueTree::Copy(Value::Kind k, const char *p, std::size_t n) {
    Node &node = Put(k);
    node.s.at = static_cast<std::uint32_t>(text_.size());
    node.s.size = static_cast<std::uint32_t>(n);
    text_.append(p, n);
}

void ValueTree::Open(Value::Kind k) {
    Put(k).c = {0, 0};
    open_.push_back(static_cast<std::uint32_t>(nodes_.size() - 1));
}

void ValueTree::Close(std::size_t kept) {
    Node &n = nodes_[open_.back()];
    open_.pop_back();
    n.end = static_cast<std::uint32_t>(nodes_.size());
    n.c.kept = kept < n.c.count ? static_cast<std::uint32_t>(kept) : n.c.count;
}

namespace {

template <class F>
bool SameReal(F a, F b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

}  // namespace

bool ValueTree::PrintsAs(std::size_t at, Value v) const {
    if (!v) return false;
    const ValueTree &o = *v.tree_;
    const std::size_t n = nodes_[at].end - at;
    if (o.nodes_[v.at_].end - v.at_ != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Node &a = nodes_[at + i], &b = o.nodes_[v.at_ + i];
        if (a.kind != b.kind) return false;
        bool same = true;
        switch (a.kind) {
            case Value::Kind::Object:
            case Value::Kind::Array: same = a.c.count == b.c.count && a.c.kept == b.c.kept; break;
            case Value::Kind::Int: same = a.i == b.i; break;
            case Value::Kind::UInt: same = a.u == b.u; break;
            case Value::Kind::Double: same = SameReal(a.d, b.d); break;
            case Value::Kind::Float: same = SameReal(a.f, b.f); break;
            case Value::Kind::Bool: same = a.b == b.b; break;
            case Value::Kind::Text:
            case Value::Kind::Bytes:
                same = std::string_view(text_).substr(a.s.at, a.s.size) ==
                       std::string_view(o.text_).substr(b.s.at, b.s.size);
                break;
            case Value::Kind::Null:
            case Value::Kind::None: break;
        }
        if (!same) return false;
    }
    return true;
}

void ValueTree::WriteMembersOf(Out &o, std::uint32_t at) const {
    const bool text = o.form() == Out::Form::Text;
    for (std::uint32_t c = at + 1; c < nodes_[at].end; c = nodes_[c].end) {
        if (text && nodes_[c].isDefault) continue;
        o.Key(nodes_[c].name);
        WriteNode(o, c);
    }
}

void ValueTree::WriteNode(Out &o, std::uint32_t at) const {
    const Node &n = nodes_[at];
    switch (n.kind) {
        case Value::Kind::Object:
            o.BeginObject();
            WriteMembersOf(o, at);
            o.EndObject();
            break;
        case Value::Kind::Array: {
            o.BeginArray();
            const std::uint32_t shown = o.form() == Out::Form::Text ? n.c.kept : n.c.count;
            std::uint32_t c = at + 1;
            for (std::uint32_t i = 0; i < shown; ++i, c = nodes_[c].end) WriteNode(o, c);
            if (shown < n.c.count) o.Word("+" + std::to_string(n.c.count - shown) + " empty");
            o.EndArray();
            break;
        }
        case Value::Kind::Int: o.Int(n.i); break;
        case Value::Kind::UInt: o.UInt(n.u); break;
        case Value::Kind::Double: o.Real(n.d); break;
        case Value::Kind::Float: o.Real(n.f); break;
        case Value::Kind::Bool: o.Bool(n.b); break;
        case Value::Kind::Null: o.Null(); break;
        case Value::Kind::Text: o.Text(text_.data() + n.s.at, n.s.size); break;
        case Value::Kind::Bytes:
            o.Bytes(reinterpret_cast<const unsigned char *>(text_.data()) + n.s.at, n.s.size);
            break;
        case Value::Kind::None: break;
    }
}

// ---- reading ----------------------------------------------------------------

Value::Kind Value::kind() const { return tree_ ? tree_->NodeAt(at_).kind : Kind::None; }

Value Value::First() const {
    const Kind k = kind();
    if ((k != Kind::Object && k != Kind::Array) || tree_->NodeAt(at_).c.count == 0) return {};
    return Value(tree_, at_ + 1, tree_->NodeAt(at_).end);
}

Value Value::Next() const {
    if (!tree_) return {};
    const std::uint32_t next = tree_->NodeAt(at_).end;
    return next < limit_ ? Value(tree_, next, limit_) : Value();
}

std::size_t Value::Size() const {
    const Kind k = kind();
    return k == Kind::Object || k == Kind::Array ? tree_->NodeAt(at_).c.count : 0;
}

Value Value::Member(std::string_view name) const {
    if (kind() != Kind::Object) return {};
    const std::uint32_t end = tree_->NodeAt(at_).end;
    for (std::uint32_t c = at_ + 1; c < end; c = tree_->NodeAt(c).end)
        if (tree_->NodeAt(c).name == name) return Value(tree_, c, end);
    return {};
}

Value Value::Entry(std::size_t i) const {
    if (kind() != Kind::Array || i >= Size()) return {};
    std::uint32_t c = at_ + 1;
    while (i-- > 0) c = tree_->NodeAt(c).end;
    return Value(tree_, c, tree_->NodeAt(at_).end);
}

Value Value::Path(std::string_view path) const {
    Value v = *this;
    while (v) {
        const std::size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        if (part.empty()) return {};
        if (v.kind() == Kind::Array) {
            std::size_t i = 0;
            const auto r = std::from_chars(part.data(), part.data() + part.size(), i);
            if (r.ec != std::errc() || r.ptr != part.data() + part.size()) return {};
            v = v.Entry(i);
        } else {
            v = v.Member(part);
        }
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return v;
}

std::string_view Value::Name() const { return tree_ ? tree_->NodeAt(at_).name : std::string_view(); }

double Value::Number() const {
    if (!tree_) return NAN;
    const ValueTree::Node &n = tree_->NodeAt(at_);
    switch (n.kind) {
        case Kind::Int: return static_cast<double>(n.i);
        case Kind::UInt: return static_cast<double>(n.u);
        case Kind::Double: return n.d;
        case Kind::Float: {
            if (!std::isfinite(n.f)) return n.f;
            char b[32];
            const auto r = std::to_chars(b, b + sizeof b - 1, n.f);
            *r.ptr = '\0';
            return std::strtod(b, nullptr);
        }
        default: return NAN;
    }
}

std::string_view Value::Text() const {
    const Kind k = kind();
    if (k != Kind::Text && k != Kind::Bytes) return {};
    const ValueTree::Node &n = tree_->NodeAt(at_);
    return std::string_view(tree_->text_).substr(n.s.at, n.s.size);
}

void Value::Write(Out &o) const {
    if (tree_) tree_->WriteNode(o, at_);
}

void Value::WriteMembers(Out &o) const {
    if (kind() == Kind::Object) tree_->WriteMembersOf(o, at_);
}

std::string Value::Json() const {
    Out o(Out::Form::Json);
    Write(o);
    return o.str();
}

}  // namespace aptool
