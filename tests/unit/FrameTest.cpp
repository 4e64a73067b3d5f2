// The outbound frame: the generic single query and the bare queries.
#include <climits>

#include "Support.h"
#include "common/Catalogue.h"

namespace {

TEST(SingleQuery, CarriesOnlyTheIdentifierInA64ByteBlock) {
    // The block is 64 bytes whatever the number. The longest text here, for INT_MIN, takes 18
    // characters and a NUL, which leaves 45 bytes behind it that must be zero.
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
    // The expected 1 fits a builder whose single allocation is the returned block; the json-c
    // builders are only held to more than 0.
    EXPECT_EQ(ExpectNullOnEveryAllocationFailure([] { return AProtocolSingleQuery(1); }), 1);
}

TEST(BareQueries, EachBuildsItsIdentifierAlone) {
    // The expected texts are written out here, not taken from the library's
    // own table, so that a wrong identifier in both places still shows.
    struct Case {
        // A function pointer cannot tell its own name, so the name is stored beside it, both for
        // the failure message and for matching the catalogue rows below.
        char *(*build)();
        const char *name;
        const char *text;
    } cases[] = {
        {AProtocolFactoryResetReq, "AProtocolFactoryResetReq", R"({"Id":40101})"},
        {AProtocolGpsTimeReq, "AProtocolGpsTimeReq", R"({"Id":40104})"},
        {AProtocolMuteStateReq, "AProtocolMuteStateReq", R"({"Id":40200})"},
        {AProtocolCurCityNameReq, "AProtocolCurCityNameReq", R"({"Id":40309})"},
        {AProtocolCancelGuideReq, "AProtocolCancelGuideReq", R"({"Id":40401})"},
        {AProtocolGuideRemainReq, "AProtocolGuideRemainReq", R"({"Id":40404})"},
        {AProtocolHomeCompanySettingReq, "AProtocolHomeCompanySettingReq", R"({"Id":40405})"},
        {AProtocolCancelPayByNoPasswdReq, "AProtocolCancelPayByNoPasswdReq", R"({"Id":40411})"},
        {AProtocolGpsValidTimeReq, "AProtocolGpsValidTimeReq", R"({"Id":40604})"},
        {AProtocolSpeedReq, "AProtocolSpeedReq", R"({"Id":40605})"},
        {AProtocolNaviRunStatusReq, "AProtocolNaviRunStatusReq", R"({"Id":40902})"},
    };
    for (const Case &c : cases) {
        Built b = Build(c.build);
        EXPECT_EQ(b.text, c.text) << c.name;
        if (allochook::Available()) {
            EXPECT_EQ(b.block, 64u) << c.name;
        }
    }
    // Every bare builder of the catalogue is one of these.
    for (const auto &row : aprot::catalogue::kOutbound) {
        // This loop checks the opposite direction: the table proves its own rows, and the loop
        // proves that no bare row of the catalogue is missing from the table. A bare builder added
        // there without a case here fails the test.
        if (row.form != aprot::catalogue::Form::Bare) continue;
        bool listed = false;
        // Wrapping the name in std::string makes the comparison look at characters, not at
        // addresses.
        for (const Case &c : cases) listed = listed || std::string(c.name) == row.builder;
        EXPECT_TRUE(listed) << row.builder << " has no case here";
    }
}

}  // namespace
