#include "bind/Index.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace aptool::index {

namespace {

std::string Key(std::string_view name) { return std::string(Bare(name)); }

std::string LowerKey(std::string_view name) {
    std::string k = Key(name);
    for (char &c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// The value of `key` in `map`, or NULL.
template <class M>
const typename M::mapped_type *Find(const M &map, const typename M::key_type &key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

struct Tables {
    std::vector<In> in;
    std::vector<Out> out;
    std::unordered_map<int, const In *> inById;
    std::unordered_map<int, const Out *> outById;
    std::unordered_map<std::string, std::vector<const In *>> byHandler, byRegistration;
    std::unordered_map<std::string, std::vector<const Out *>> byBuilder;
    std::vector<const char *> handlers, builderNames;
    std::vector<const OutboundEntry *> builders;
    std::unordered_map<std::string, const OutboundEntry *> builderByName, builderByLower;
    std::unordered_map<int, std::vector<std::string>> valueNames, valuePaths;

    Tables() {
        // The entries are made from the rows and named by them, so each row
        // finds its own by its function's name.
        std::unordered_map<std::string, const InboundEntry *> callbacks;
        for (const InboundEntry &e : InboundTable()) callbacks.emplace(e.registration, &e);
        for (const OutboundEntry &e : OutboundTable()) {
            builders.push_back(&e);
            builderByName.emplace(Key(e.builder), &e);
            builderByLower.emplace(LowerKey(e.builder), &e);
        }
        for (const cat::Inbound &r : cat::kInbound) in.push_back(In{&r, callbacks.at(r.registration)});
        for (const cat::Outbound &r : cat::kOutbound) out.push_back(Out{&r, builderByName.at(Key(r.builder))});
        for (const In &m : in) AddInbound(m);
        for (const Out &m : out) AddOutbound(m);
    }

    void AddInbound(const In &m) {
        if (m.row->id != 0) inById.emplace(m.row->id, &m);
        auto &h = byHandler[Key(m.row->handler)];
        if (h.empty()) handlers.push_back(m.row->handler);
        h.push_back(&m);
        byRegistration[Key(m.row->registration)].push_back(&m);
        if (m.row->id == 0) return;
        std::vector<std::string> &names = valueNames[m.row->id];
        for (std::string &n : SplitNames(m.row->values))
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
        std::vector<std::string> &paths = valuePaths[m.row->id];
        for (const std::string &p : m.binding->paths)
            if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    }

    void AddOutbound(const Out &m) {
        outById.emplace(m.row->id, &m);
        auto &b = byBuilder[Key(m.row->builder)];
        if (b.empty()) builderNames.push_back(m.row->builder);
        b.push_back(&m);
    }
};

const Tables &T() {
    static const Tables t;
    return t;
}

}  // namespace

const std::vector<In> &Inbound() { return T().in; }
const std::vector<Out> &Outbound() { return T().out; }

const In *InboundById(int id) {
    const auto *m = Find(T().inById, id);
    return m ? *m : nullptr;
}

const Out *OutboundById(int id) {
    const auto *m = Find(T().outById, id);
    return m ? *m : nullptr;
}

namespace {

template <class V, class M>
const V &ListOf(const M &map, std::string_view name) {
    static const V none;
    const V *v = Find(map, Key(name));
    return v ? *v : none;
}

}  // namespace

const std::vector<const In *> &InboundByHandler(std::string_view name) {
    return ListOf<std::vector<const In *>>(T().byHandler, name);
}

const std::vector<const In *> &InboundByRegistration(std::string_view name) {
    return ListOf<std::vector<const In *>>(T().byRegistration, name);
}

const std::vector<const Out *> &OutboundByBuilder(std::string_view name) {
    return ListOf<std::vector<const Out *>>(T().byBuilder, name);
}

const std::vector<const char *> &HandlerNames() { return T().handlers; }
const std::vector<const char *> &BuilderNames() { return T().builderNames; }
const std::vector<const OutboundEntry *> &Builders() { return T().builders; }

const OutboundEntry *BuilderByName(std::string_view name) {
    const auto *e = Find(T().builderByName, Key(name));
    return e ? *e : nullptr;
}

const OutboundEntry *BuilderIgnoringCase(std::string_view name) {
    const auto *e = Find(T().builderByLower, LowerKey(name));
    return e ? *e : nullptr;
}

const std::vector<std::string> &ValueNames(int id) {
    static const std::vector<std::string> none;
    const auto *v = Find(T().valueNames, id);
    return v ? *v : none;
}

const std::vector<std::string> &ValuePaths(int id) {
    static const std::vector<std::string> none;
    const auto *v = Find(T().valuePaths, id);
    return v ? *v : none;
}

}  // namespace aptool::index
