#include "bind/Index.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace aptool::index {

namespace {

std::string Key(std::string_view name) { return std::string(Bare(name)); }

struct Tables {
    std::vector<In> in;
    std::vector<Out> out;
    std::unordered_map<int, std::size_t> inById, outById;
    std::unordered_map<std::string, std::vector<const In *>> byHandler, byRegistration;
    std::unordered_map<std::string, std::vector<const Out *>> byBuilder;
    std::vector<const char *> handlers, builders;
    std::unordered_map<int, std::vector<std::string>> valueNames, valuePaths;

    Tables() {
        std::unordered_map<std::string, const InboundEntry *> bindings;
        for (const InboundEntry &e : InboundTable()) bindings.emplace(e.registration, &e);
        std::unordered_map<std::string, const OutboundEntry *> builders;
        for (const OutboundEntry &e : OutboundTable()) builders.emplace(e.builder, &e);

        for (const cat::Inbound &r : cat::kInbound) {
            auto b = bindings.find(r.registration);
            in.push_back(In{&r, b == bindings.end() ? nullptr : b->second});
        }
        for (const cat::Outbound &r : cat::kOutbound) {
            auto b = builders.find(r.builder);
            out.push_back(Out{&r, b == builders.end() ? nullptr : b->second});
        }
        for (std::size_t i = 0; i < in.size(); ++i) {
            const In &m = in[i];
            if (m.row->id != 0) inById.emplace(m.row->id, i);
            auto &h = byHandler[Key(m.row->handler)];
            if (h.empty()) handlers.push_back(m.row->handler);
            h.push_back(&m);
            byRegistration[Key(m.row->registration)].push_back(&m);
            if (m.row->id == 0) continue;
            std::vector<std::string> &names = valueNames[m.row->id];
            for (std::string &n : SplitNames(m.row->values))
                if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
            if (m.binding == nullptr) continue;
            std::vector<std::string> &paths = valuePaths[m.row->id];
            for (const std::string &p : m.binding->paths)
                if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            const Out &m = out[i];
            outById.emplace(m.row->id, i);
            auto &b = byBuilder[Key(m.row->builder)];
            if (b.empty()) this->builders.push_back(m.row->builder);
            b.push_back(&m);
        }
    }
};

const Tables &T() {
    static const Tables t;
    return t;
}

template <class M, class V>
const V &Lookup(const M &map, std::string_view name) {
    static const V none;
    auto it = map.find(Key(name));
    return it == map.end() ? none : it->second;
}

}  // namespace

const std::vector<In> &Inbound() { return T().in; }
const std::vector<Out> &Outbound() { return T().out; }

const In *InboundById(int id) {
    auto it = T().inById.find(id);
    return it == T().inById.end() ? nullptr : &T().in[it->second];
}

const Out *OutboundById(int id) {
    auto it = T().outById.find(id);
    return it == T().outById.end() ? nullptr : &T().out[it->second];
}

const std::vector<const In *> &InboundByHandler(std::string_view name) {
    return Lookup<decltype(T().byHandler), std::vector<const In *>>(T().byHandler, name);
}

const std::vector<const In *> &InboundByRegistration(std::string_view name) {
    return Lookup<decltype(T().byRegistration), std::vector<const In *>>(T().byRegistration, name);
}

const std::vector<const Out *> &OutboundByBuilder(std::string_view name) {
    return Lookup<decltype(T().byBuilder), std::vector<const Out *>>(T().byBuilder, name);
}

const std::vector<const char *> &HandlerNames() { return T().handlers; }
const std::vector<const char *> &BuilderNames() { return T().builders; }

const std::vector<std::string> &ValueNames(int id) {
    static const std::vector<std::string> none;
    auto it = T().valueNames.find(id);
    return it == T().valueNames.end() ? none : it->second;
}

const std::vector<std::string> &ValuePaths(int id) {
    static const std::vector<std::string> none;
    auto it = T().valuePaths.find(id);
    return it == T().valuePaths.end() ? none : it->second;
}

}  // namespace aptool::index
