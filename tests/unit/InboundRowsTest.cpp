// The catalogue's inbound rows against the code they describe: each row's
// identifier reaches its callback, its required member is the one the
// decoder waits for, and its kind is how its registration treats NULL. (A
// row's names are spelt from its functions, APROTOCOL_FN, so they cannot
// differ from them.)
#include <string>
#include <tuple>
#include <type_traits>

#include "Slots.h"
#include "Support.h"
#include "common/Catalogue.h"

namespace {

namespace cat = aprot::catalogue;

// Calls of the counting callbacks, whatever their type.
int g_calls = 0;

template <class Cb>
struct Counting;
template <class R, class... A>
struct Counting<R (*)(A...)> {
    static R Fn(A...) {
        ++g_calls;
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

template <class Result, class Cb>
Result Install(Result (*reg)(Cb)) {
    return reg(&Counting<Cb>::Fn);
}

class InboundRows : public LogTest {
protected:
    void TearDown() override { slots::EmptyPlain(); }
};

TEST_F(InboundRows, EveryIdentifierReachesItsCallbackAndWaitsForItsRequiredMember) {
    std::apply([](const auto &...row) { (Install(row.reg), ...); }, cat::kRows);
    for (const cat::Inbound &row : cat::kInbound) {
        if (row.decoder == cat::Decoder::HostOnly) continue;
        const std::string bare = "{\"Id\":" + std::to_string(row.id) + "}";
        g_calls = 0;
        AProtocolParase(bare.c_str());
        EXPECT_EQ(g_calls, row.required ? 0 : 1) << bare;
        if (row.required == nullptr) continue;
        const std::string full = "{\"Id\":" + std::to_string(row.id) + ",\"" + row.required + "\":1}";
        g_calls = 0;
        AProtocolParase(full.c_str());
        EXPECT_EQ(g_calls, 1) << full;
    }
}

TEST_F(InboundRows, KindIsHowTheRegistrationTakesNull) {
    std::apply(
        [](const auto &...row) {
            auto one = [](const auto &r) {
                if constexpr (std::is_same_v<decltype(r.reg(nullptr)), int>) {
                    EXPECT_EQ(r.kind, cat::Registration::RefusesNull) << r.registration;
                    EXPECT_EQ(Install(r.reg), 0) << r.registration;
                    EXPECT_EQ(r.reg(nullptr), 2) << r.registration;
                } else {
                    EXPECT_EQ(r.kind, cat::Registration::Plain) << r.registration;
                }
            };
            (one(row), ...);
        },
        cat::kRows);
    // What was refused kept the callback: a message still reaches it.
    g_calls = 0;
    AProtocolParase(R"({"Id":30306,"FunctionId":1,"Ret":0})");
    EXPECT_EQ(g_calls, 1);
}

}  // namespace
