// The member scan tries the key after the last one matched before hashing:
// the result must not depend on the order the members come in, and the word
// comparison behind it must see every byte of a key.
#include <json-c/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Support.h"
#include "common/Members.h"

using namespace aprot;

namespace {

constexpr Keys kKeys{"Type", "CurRoadName", "NextRoadName", "u32SapaDistance", "u32SapaType", "TurnId", "NextDis",
                     "u32SegmentArrivalTime", "A", "Bc", "Def", "srSapaName", "bArriveStatus"};

TEST(MemberOrder, EveryHintGivesTheIndexTheHashGives) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const std::string_view k = kKeys[i];
        for (std::size_t hint = 0; hint <= kKeys.size() + 1; ++hint)
            EXPECT_EQ(kKeys.Find(k.data(), k.size(), hint), static_cast<int>(i)) << k << " hint " << hint;
    }
    // Keys that differ from a table key in one byte, or by their length, are
    // not found whatever the hint.
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const std::string key(kKeys[i]);
        std::vector<std::string> near{key + "x", key.substr(0, key.size() - 1)};
        for (std::size_t p = 0; p < key.size(); ++p) {
            std::string changed = key;
            changed[p] = static_cast<char>(changed[p] ^ 0x20);
            near.push_back(changed);
        }
        for (const std::string &n : near) {
            if (n.empty()) continue;
            for (std::size_t hint = 0; hint <= kKeys.size(); ++hint)
                EXPECT_EQ(kKeys.Find(n.c_str(), n.size(), hint), -1) << n << " hint " << hint;
        }
    }
}

TEST(MemberOrder, SameBytesComparesEveryByteOfEveryLength) {
    for (std::size_t n = 1; n <= 40; ++n) {
        std::string a(n, 'k');
        for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>('a' + i % 26);
        EXPECT_TRUE(detail::SameBytes(a.data(), std::string(a).data(), n)) << n;
        for (std::size_t p = 0; p < n; ++p) {
            std::string b = a;
            b[p] = '#';
            EXPECT_FALSE(detail::SameBytes(a.data(), b.data(), n)) << "length " << n << ", byte " << p;
        }
    }
}

struct Doc {
    json_object *o;
    explicit Doc(const std::string &t) : o(json_tokener_parse(t.c_str())) {}
    ~Doc() { json_object_put(o); }
};

// The same members in table order, reversed, rotated and with strangers
// between them: the scan finds the same values.
TEST(MemberOrder, AnyMemberOrderGivesTheSameMembers) {
    std::vector<std::string> members;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        members.push_back("\"" + std::string(kKeys[i]) + "\":" + std::to_string(100 + i));
    std::vector<std::vector<std::string>> orders{members, members, members, {}};
    std::reverse(orders[1].begin(), orders[1].end());
    std::rotate(orders[2].begin(), orders[2].begin() + 5, orders[2].end());
    for (const std::string &m : members) {
        orders[3].push_back("\"Extra\":0");
        orders[3].push_back(m);
    }
    for (const std::vector<std::string> &order : orders) {
        std::string text = "{\"Id\":1";
        for (const std::string &m : order) text += "," + m;
        Doc d(text + "}");
        const auto found = Scan(d.o, kKeys);
        for (std::size_t i = 0; i < kKeys.size(); ++i)
            EXPECT_EQ(Int(found[i], -1), static_cast<int>(100 + i)) << kKeys[i] << " in " << text;
    }
}

}  // namespace
