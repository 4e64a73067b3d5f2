// The public header comes first here, so this file compiles only while the
// header stands on its own; the checks pin the linkage-bearing signatures.
#include "AProtocol.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

static_assert(std::is_same_v<decltype(&AProtocolSingleQuery), char *(*)(int)>, "single query signature");
static_assert(std::is_same_v<decltype(&AProtocolNaviStatRcv), int (*)(ENaviStatus_, int)>, "navigation status");
static_assert(std::is_same_v<std::underlying_type_t<ENaviStatus_>, int>, "ENaviStatus_ carries any int");
static_assert(std::is_same_v<std::underlying_type_t<ENaviOpeType_>, int>, "ENaviOpeType_ carries any int");

TEST(PublicHeader, RecordsComeWithTheirDefaults) {
    const tagSTGuideInfo guide;
    EXPECT_EQ(guide.u32SapaType, 1u);
    EXPECT_EQ(guide.uType, 0u);
    const tagSTGPoiDestInfo dest;
    EXPECT_EQ(dest.Policy, -1);
    EXPECT_EQ(dest.PoiType, 99);
    const tagSTGPackPayInfo park;
    EXPECT_EQ(park.eParkMode, -1);
    EXPECT_TRUE(park.bIsPayByNoPasswd);
    const tagSTGVelaAccountInfo account;
    EXPECT_EQ(account.pImageData, nullptr);
    EXPECT_EQ(account.eTrigger, -1);
}

}  // namespace
