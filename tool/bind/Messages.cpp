// The tool's entries of every message, made from the catalogue's rows: the
// rows hold the functions and name them, their values and their arguments.
#include "bind/Bindings.h"

namespace aptool {

Receiving::Receiving(Receiver &r) {
    for (const InboundEntry &e : InboundTable()) e.install();
    AProtocolDebugCbReg(&Receiving::Hook);
    receiver_ = &r;
}

Receiving::~Receiving() {
    receiver_ = nullptr;
    AProtocolDebugCbReg(nullptr);
}

void Receiving::Hook(const char *) {
    if (receiver_) receiver_->Routed();
}

std::vector<std::string> SplitNames(const char *names) {
    std::vector<std::string> out;
    for (const char *p = names; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char *end = std::strchr(p, ' ');
        if (end == nullptr) end = p + std::strlen(p);
        out.emplace_back(p, end);
        p = end;
    }
    return out;
}

const std::vector<InboundEntry> &InboundTable() {
    static const std::vector<InboundEntry> table = [] {
        std::vector<InboundEntry> t;
        cat::ForEachRow([&](auto i) {
            constexpr std::size_t I = decltype(i)::value;
            for (const InboundEntry &seen : t)
                if (std::strcmp(seen.registration, cat::kRow<I>.registration) == 0) return;
            t.push_back(FromRow<I>(t.size()));
        });
        return t;
    }();
    return table;
}

const std::vector<OutboundEntry> &OutboundTable() {
    static const std::vector<OutboundEntry> table = [] {
        std::vector<OutboundEntry> t{OutEntry<cat::kAnyQuery.build>(cat::kAnyQuery)};
        cat::ForEachOutRow([&](auto i) {
            constexpr const auto &row = cat::kOutRow<decltype(i)::value>;
            for (const OutboundEntry &seen : t)
                if (std::strcmp(seen.builder, row.builder) == 0) return;
            t.push_back(OutEntry<row.build>(row));
        });
        return t;
    }();
    return table;
}

}  // namespace aptool
