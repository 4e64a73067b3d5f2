// Reading inbound members: the key table, the one-pass scan, the readers'
// defaults and the conversions into record fields.
#include <json-c/json.h>

#include <cstring>

#include "Support.h"
#include "common/Members.h"

using namespace aprot;

namespace {

// Holds the one reference that json_tokener_parse returns and drops it on destruction. A text that
// fails to parse leaves o NULL, which json_object_put accepts.
struct Doc {
    json_object *o;
    explicit Doc(const char *t) : o(json_tokener_parse(t)) {}
    ~Doc() { json_object_put(o); }
};

// Looks keys up without a hint, so this covers the search that inbound members in an unexpected
// order depend on.
TEST(Keys, FindsEveryKeyAndNothingElse) {
    static constexpr Keys k{"Type", "CurRoadName", "NextRoadName", "u32SapaDistance", "u32SapaType",
                            "u32CameraDstance", "u32CameraType", "u32CameraSpeed", "u32CameraIndex", "TurnId",
                            "u32TotalRemainDis", "u32TotalArrivalTime", "NextDis", "u32SegmentArrivalTime",
                            "u32CarDirection", "u32LimitedSpeed", "u32SegmentNum", "u32CurPointNum", "RoundaboutId",
                            "u32TotalAllDis", "u32TotalAllTime", "u32CarSpeed", "u32TrafficLightNum", "u32SapaNum",
                            "srSapaName", "u32CurRoadType", "bArriveStatus"};
    // The length is passed beside the pointer, and the index returned must be the key's place in
    // the list above, since callers use it to pick the value.
    for (std::size_t i = 0; i < k.size(); ++i) {
        const std::string_view n = k[i];
        EXPECT_EQ(k.Find(n.data(), n.size()), static_cast<int>(i)) << n;
    }
    // Near misses: "type" differs from "Type" in case, "TurnI" and "TurnIdd" from "TurnId" by one
    // byte of length, and the empty key has no bytes to compare.
    for (const char *other : {"type", "u32SegmentRemainDis", "u32Roung_About_Num", "szSapaName", "", "TurnI", "TurnIdd"})
        EXPECT_EQ(k.Find(other, std::strlen(other)), -1) << other;
}

// Ret is present but null and zoom is in the wrong case, so both slots stay empty; Scale comes
// first in the text yet lands in slot 2, its place in the key table.
TEST(Scan, TakesEachMemberInOnePassAndTreatsNullAsAbsent) {
    static constexpr Keys k{"Ret", "Zoom", "Scale"};
    Doc d(R"({"Scale":"14","Id":30301,"Ret":null,"zoom":1,"Other":[1]})");
    auto m = Scan(d.o, k);
    EXPECT_EQ(m[0], nullptr);
    EXPECT_EQ(m[1], nullptr);
    ASSERT_NE(m[2], nullptr);
    // A null member must yield the caller's default, so a handler cannot tell it from one left
    // out.
    EXPECT_EQ(Int(m[0], -1), -1);
    EXPECT_EQ(Int(m[2], -1), 14);
    EXPECT_EQ(Flag(m[2], 0), 1);
    // Not an object: nothing found.
    Doc arr("[1]");
    EXPECT_EQ(Scan(arr.o, k)[0], nullptr);
    EXPECT_EQ(Scan(nullptr, k)[0], nullptr);
}

// Each row is one value of "A" read by all four readers. In these rows the flag is 1 exactly where
// the integer is nonzero: "x" gives 0, although json-c's own boolean reading takes a non-empty
// string as true. Integers beyond 32 bits stop at the nearest limit instead of wrapping.
TEST(Readers, FollowJsonCsConversions) {
    static constexpr Keys k{"A"};
    struct Case {
        const char *doc;
        int i;
        int flag;
        double d;
        const char *text;
    } cases[] = {
        {R"({"A":7})", 7, 1, 7.0, "7"},
        {R"({"A":12.9})", 12, 1, 12.9, "12.9"},
        {R"({"A":-12.9})", -12, 1, -12.9, "-12.9"},
        {R"({"A":"30900x"})", 30900, 1, 0.0, "30900x"},  // get_double wants the whole string
        {R"({"A":"x"})", 0, 0, 0.0, "x"},
        {R"({"A":true})", 1, 1, 1.0, "true"},
        {R"({"A":0})", 0, 0, 0.0, "0"},
        {R"({"A":{"b":1}})", 0, 0, 0.0, "{ \"b\": 1 }"},
        {R"({"A":[]})", 0, 0, 0.0, "[ ]"},
        {R"({"A":9999999999})", 2147483647, 1, 9999999999.0, "9999999999"},
        {R"({"A":-9999999999})", -2147483647 - 1, 1, -9999999999.0, "-9999999999"},
    };
    // The defaults 99 and "dflt" match no row, so a reader that wrongly fell back to its default
    // for a present member would fail here.
    for (const Case &c : cases) {
        Doc d(c.doc);
        auto m = Scan(d.o, k);
        EXPECT_EQ(Int(m[0], 99), c.i) << c.doc;
        EXPECT_EQ(Flag(m[0], 99), c.flag) << c.doc;
        EXPECT_DOUBLE_EQ(Double(m[0], 99), c.d) << c.doc;
        EXPECT_STREQ(Text(m[0], "dflt"), c.text) << c.doc;
    }
    // With the member absent, each reader hands back exactly the default it was given.
    Doc none(R"({"B":1})");
    auto m = Scan(none.o, k);
    EXPECT_EQ(Int(m[0], -1), -1);
    EXPECT_EQ(Flag(m[0], 0), 0);
    EXPECT_EQ(Float(m[0], 0.5f), 0.5f);
    EXPECT_STREQ(Text(m[0], "dflt"), "dflt");
}

// The non-zero defaults of u and s show whether an absent member leaves its field alone; the
// narrow fields show what happens to values that do not fit.
struct Rec {
    uint32_t u = 1;
    int16_t year = 0;
    uint8_t month = 0;
    bool flag = false;
    float f = 0;
    char name[8] = {};
    std::string s = "keep";
};

TEST(Fill, StoresEachMemberByTheFieldsTypeAndKeepsDefaultsForTheRest) {
    using aprot::contract::In;
    using aprot::contract::InChars;
    using aprot::contract::Kind;
    // Members and setters pair up by position, so entry n here must describe the field that entry
    // n of kRec stores. InChars also takes the size of the array, which bounds the copy.
    static constexpr std::array<aprot::contract::Member, 7> kMembers{{
        In("U", Kind::UInt, "u"), In("Year", Kind::Int16, "year"), In("Month", Kind::UInt8, "month"),
        In("Flag", Kind::Flag, "flag"), In("F", Kind::Real32, "f"), InChars("Name", sizeof Rec::name, "name"),
        In("S", Kind::Text, "s")}};
    static constexpr Fields<Rec, 7> kRec{kMembers,
                                         {PutField<&Rec::u>, PutField<&Rec::year>, PutField<&Rec::month>,
                                          PutField<&Rec::flag>, PutField<&Rec::f>, PutField<&Rec::name>,
                                          PutField<&Rec::s>}};
    // a field of another kind than its member is refused
    static_assert(!SameKinds(kMembers, {PutField<&Rec::u>, PutField<&Rec::month>, PutField<&Rec::year>,
                                        PutField<&Rec::flag>, PutField<&Rec::f>, PutField<&Rec::name>,
                                        PutField<&Rec::s>}));
    // Integers too wide for their field keep their low bits: 70000 - 65536 = 4464 for the year,
    // 300 - 256 = 44 for the month, and -1 becomes 0xffffffff. The name has room for seven
    // characters and its terminator, so "abcdefghij" is cut to "abcdefg". S is not in the text and
    // keeps its default.
    Rec r;
    Doc d(R"({"U":-1,"Year":70000,"Month":300,"Flag":7,"F":12.345678901,"Name":"abcdefghij"})");
    Fill(d.o, r, kRec);
    EXPECT_EQ(r.u, 0xffffffffu);
    EXPECT_EQ(r.year, 4464);
    EXPECT_EQ(r.month, 44);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.f, 12.345678901f);
    EXPECT_STREQ(r.name, "abcdefg");
    EXPECT_EQ(r.s, "keep");

    // A fresh record, so nothing stored above can hide a missed default. The number 5 is stored as
    // the text "5", and a null U leaves the default 1 in place.
    Rec q;
    Doc e(R"({"S":5,"Year":-1,"U":null})");
    Fill(e.o, q, kRec);
    EXPECT_EQ(q.s, "5");
    EXPECT_EQ(q.year, -1);
    EXPECT_EQ(q.u, 1u);
}

}  // namespace
