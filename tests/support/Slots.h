// Emptying callback slots from the catalogue's rows, so that no test keeps a
// list of slots of its own.
#ifndef APROTOCOL_TEST_SLOTS_H
#define APROTOCOL_TEST_SLOTS_H

#include <tuple>
#include <type_traits>

#include "common/Catalogue.h"

namespace slots {

// Empties the plain slot of every row that `pick(row)` selects. A
// NULL-refusing slot cannot be emptied: a test that fills one leaves a
// harmless callback behind.
template <class Pick>
void EmptyPlain(Pick pick) {
    std::apply(
        [&](const auto &...row) {
            auto one = [&](const auto &r) {
                if constexpr (std::is_void_v<decltype(r.reg(nullptr))>)
                    if (pick(static_cast<const aprot::catalogue::Inbound &>(r))) r.reg(nullptr);
            };
            (one(row), ...);
        },
        aprot::catalogue::kRows);
}

inline void EmptyPlain() {
    EmptyPlain([](const aprot::catalogue::Inbound &) { return true; });
}

}  // namespace slots

#endif
