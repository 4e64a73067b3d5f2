// The outbound frame: the generic single query and the bare queries.
#include <climits>

#include "Support.h"
#include "common/Catalogue.h"

namespace {

TEST(SingleQuery, CarriesOnlyTheIdentifierInA64ByteBlock) {
    struct Case {
        int id;
        const char *text;
    } cases[] = {{0, R"({"Id":0})"}, {-5, R"({"Id":-5})"}, {40101, R"({"Id":40101})"},
                 {INT_MIN, R"({"Id":-2147483648})"}, {INT_MAX, R"({"Id":2147483647})"}};
    for (const Case &c : cases) {
        Built b = Build([&] { return AProtocolSingleQuery(c.id); });
        ASSERT_FALSE(b.null);
        EXPECT_EQ(b.text, c.text);
        if (allochook::Available()) {
            EXPECT_EQ(b.block, 64u);
        }
        EXPECT_TRUE(b.zerosBehind);
    }
}

TEST(SingleQuery, ReturnsNullWhenTheBlockCannotBeAllocated) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    EXPECT_EQ(ExpectNullOnEveryAllocationFailure([] { return AProtocolSingleQuery(1); }), 1);
}

TEST(BareQueries, EachBuildsItsIdentifierAlone) {
    struct Case {
        char *(*build)();
        const char *name;
    } cases[] = {
        {AProtocolFactoryResetReq, "AProtocolFactoryResetReq"},
        {AProtocolGpsTimeReq, "AProtocolGpsTimeReq"},
        {AProtocolMuteStateReq, "AProtocolMuteStateReq"},
        {AProtocolCurCityNameReq, "AProtocolCurCityNameReq"},
        {AProtocolCancelGuideReq, "AProtocolCancelGuideReq"},
        {AProtocolGuideRemainReq, "AProtocolGuideRemainReq"},
        {AProtocolHomeCompanySettingReq, "AProtocolHomeCompanySettingReq"},
        {AProtocolCancelPayByNoPasswdReq, "AProtocolCancelPayByNoPasswdReq"},
        {AProtocolGpsValidTimeReq, "AProtocolGpsValidTimeReq"},
        {AProtocolSpeedReq, "AProtocolSpeedReq"},
        {AProtocolNaviRunStatusReq, "AProtocolNaviRunStatusReq"},
    };
    int bare = 0;
    for (const auto &row : aprot::catalogue::kOutbound) {
        if (row.form != aprot::catalogue::Form::Bare) continue;
        ++bare;
        const Case *c = nullptr;
        for (const Case &k : cases)
            if (std::string(k.name) == row.builder) c = &k;
        ASSERT_NE(c, nullptr) << row.builder << " has no case here";
        Built b = Build(c->build);
        EXPECT_EQ(b.text, "{\"Id\":" + std::to_string(row.id) + "}") << row.builder;
        if (allochook::Available()) {
            EXPECT_EQ(b.block, 64u) << row.builder;
        }
    }
    EXPECT_EQ(bare, static_cast<int>(sizeof cases / sizeof cases[0]));
}

}  // namespace
