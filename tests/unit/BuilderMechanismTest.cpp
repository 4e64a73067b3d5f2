// The two outbound forms: templates and json-c objects.
#include <json-c/json.h>

#include <cfloat>
#include <clocale>
#include <climits>
#include <cmath>
#include <cstring>

#include "Support.h"
#include "common/JsonBuilder.h"
#include "common/TemplateBuilder.h"

using aprot::Arg;
using aprot::BuildTemplate;
using aprot::JsonMessage;

namespace {

// The first %d of each template takes the id, passed separately as 1, and the list supplies the
// values for the remaining places in order.
TEST(TemplateForm, FormatsIntsDoublesAndTextsExactly) {
    struct Case {
        const char *templ;
        std::initializer_list<Arg> args;
        const char *text;
    };
    const Case cases[] = {
        {R"({"Id":%d,"A":%d})", {-7}, R"({"Id":1,"A":-7})"},
        {R"({"Id":%d,"A":%d})", {INT_MIN}, R"({"Id":1,"A":-2147483648})"},
        {R"({"Id":%d,"F":%f})", {0.1f}, R"({"Id":1,"F":0.100000})"},
        {R"({"Id":%d,"F":%f})", {12.5}, R"({"Id":1,"F":12.500000})"},
        {R"({"Id":%d,"F":%f})", {-0.0}, R"({"Id":1,"F":-0.000000})"},
        {R"({"Id":%d,"F":%f})", {0.0078125}, R"({"Id":1,"F":0.007812})"},  // a tie rounds to even, as printf does
        {R"({"Id":%d,"F":%f})", {116.397f}, R"({"Id":1,"F":116.397003})"},
        {R"({"Id":%d,"S":"%s"})", {""}, R"({"Id":1,"S":""})"},
        {R"({"Id":%d,"S":"%s"})", {"a\"b\\c/d"}, R"({"Id":1,"S":"a\"b\\c/d"})"},
        {R"({"Id":%d,"S":"%s"})", {"\b\t\n\f\r\x01\x1f"}, R"({"Id":1,"S":"\b\t\n\u000c\r\u0001\u001f"})"},
        {R"({"Id":%d,"S":"%s"})", {"\xe5\x8c\x97\x7f\xff"}, "{\"Id\":1,\"S\":\"\xe5\x8c\x97\x7f\xff\"}"},
        {R"({"Id":%d,"FavoriteType":%d, "ForceRepalace":%d})", {1, 0}, R"({"Id":1,"FavoriteType":1, "ForceRepalace":0})"},
    };
    for (const Case &c : cases) {
        Built b = Build([&] { return BuildTemplate(1, c.templ, 128, c.args); });
        ASSERT_FALSE(b.null) << c.templ;
        EXPECT_EQ(b.text, c.text);
        if (allochook::Available()) {
            // The block keeps the requested 128 bytes although the texts are much shorter. The
            // size argument is a minimum here and not an upper limit.
            EXPECT_EQ(b.block, 128u);
        }
        EXPECT_TRUE(b.zerosBehind) << c.text;
    }
}

TEST(TemplateForm, DoublesKeepTheirPointUnderACommaLocale) {
    // Declared outside the inner scope, so the results can be compared after the locale has been
    // put back.
    Built t, j;
    {
        // Under such a locale plain printf writes 2,250000, which is not a JSON number. Both
        // builders run while it is active.
        CommaLocale comma;
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma installed";
        t = Build([] { return BuildTemplate(1, R"({"Id":%d,"F":%f})", 64, {2.25}); });
        j = Build([] { return JsonMessage(1).Double("F", 2.25).Finish(); });
    }
    EXPECT_EQ(t.text, R"({"Id":1,"F":2.250000})");
    EXPECT_EQ(j.text, R"({ "Id": 1, "F": 2.250000 })");
}

TEST(TemplateForm, TextThatDoesNotFitGetsABlockOfItsOwnLength) {
    // {"Id":1,"S":""} is 15 characters; a 64-byte block holds 63.
    const std::string fits(63 - 15, 'x');
    // One character more makes 15 + 49 = 64 characters. With the terminating zero that needs 65
    // bytes, one more than the requested block.
    const std::string over = fits + "x";
    Built a = Build([&] { return BuildTemplate(1, R"({"Id":%d,"S":"%s"})", 64, {fits.c_str()}); });
    Built b = Build([&] { return BuildTemplate(1, R"({"Id":%d,"S":"%s"})", 64, {over.c_str()}); });
    EXPECT_EQ(a.text.size(), 63u);
    EXPECT_EQ(b.text, R"({"Id":1,"S":")" + over + R"("})");
    if (allochook::Available()) {
        EXPECT_EQ(a.block, 64u);
        EXPECT_EQ(b.block, 65u);
    }
    // Escaping counts: 30 quotes become 60 characters.
    const std::string quotes(30, '"');
    Built c = Build([&] { return BuildTemplate(1, R"({"Id":%d,"S":"%s"})", 64, {quotes.c_str()}); });
    // The check is on the escaped length: 15 + 60 = 75 characters, so the block must have 76 bytes
    // although the 30 quotes themselves would have fitted.
    EXPECT_EQ(c.text.size(), 15u + 60u);
    if (allochook::Available()) {
        EXPECT_EQ(c.block, c.text.size() + 1);
    }
}

TEST(TemplateForm, ExtremeDoublesComeOutWhole) {
    Built b = Build([] { return BuildTemplate(1, R"({"Id":%d,"F":%f})", 64, {-DBL_MAX}); });
    ASSERT_FALSE(b.null);
    char expect[400];
    std::snprintf(expect, sizeof expect, "{\"Id\":1,\"F\":%f}", -DBL_MAX);
    EXPECT_EQ(b.text, expect);
    // The frame around the number takes 13 characters. The number takes 317: a sign, 309 digits,
    // the point and six decimals. The total of 330 is far beyond the 64 bytes requested, so
    // nothing may be cut off.
    EXPECT_EQ(b.text.size(), 13u + 317u);  // -DBL_MAX has 309 digits
    // Non-finite values in the spelling json-c reads back.
    struct Case {
        // The sign of a NaN is dropped, while that of an infinity is kept.
        double v;
        const char *text;
    } cases[] = {{std::nan(""), R"({"Id":1,"F":NaN})"},
                 {-std::nan(""), R"({"Id":1,"F":NaN})"},
                 {HUGE_VAL, R"({"Id":1,"F":Infinity})"},
                 {-HUGE_VAL, R"({"Id":1,"F":-Infinity})"}};
    for (const Case &c : cases) {
        Built n = Build([&] { return BuildTemplate(1, R"({"Id":%d,"F":%f})", 64, {c.v}); });
        EXPECT_EQ(n.text, c.text);
        json_object *o = json_tokener_parse(n.text.c_str());
        EXPECT_NE(o, nullptr) << n.text;
        // The parsed object belongs to the test and is released here. json-c accepts null, so a
        // failed parse needs no branch of its own.
        json_object_put(o);
    }
    Built j = Build([] { return JsonMessage(1).Double("F", -HUGE_VAL).Finish(); });
    EXPECT_EQ(j.text, R"({ "Id": 1, "F": -Infinity })");
}

TEST(TemplateForm, RefusesValuesThatDoNotMatchTheTemplate) {
    // The four calls have too few values, a double where %d stands, a null text and one value too
    // many. Each must give null and not a partly filled text. The cast makes the null a text
    // argument.
    EXPECT_EQ(BuildTemplate(1, R"({"Id":%d,"A":%d})", 64, {}), nullptr);
    EXPECT_EQ(BuildTemplate(1, R"({"Id":%d,"A":%d})", 64, {1.5}), nullptr);
    EXPECT_EQ(BuildTemplate(1, R"({"Id":%d,"S":"%s"})", 64, {static_cast<const char *>(nullptr)}), nullptr);
    EXPECT_EQ(BuildTemplate(1, R"({"Id":%d,"A":%d})", 64, {1, 2}), nullptr);
}

TEST(TemplateForm, AllocationFailureGivesNullAndLeavesNothing) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // The result of 1 also fixes how the template form works: when the text fits, the returned
    // block is its single allocation.
    EXPECT_EQ(ExpectNullOnEveryAllocationFailure([] { return BuildTemplate(1, R"({"Id":%d,"F":%f})", 256, {1.0}); }),
              1);
}

TEST(JsonForm, SpacedFormWithMembersInTheOrderAdded) {
    Built b = Build([] {
        return JsonMessage(40500).Text("KeyWord", "cafe").Double("Lon", 116.397f).Int("ResultCnt", -3).Finish();
    });
    EXPECT_EQ(b.text, R"({ "Id": 40500, "KeyWord": "cafe", "Lon": 116.397003, "ResultCnt": -3 })");
    if (allochook::Available()) {
        EXPECT_EQ(b.block, b.text.size() + 1);
    }
    Built only = Build([] { return JsonMessage(0).Finish(); });
    // The id is written even when it is 0 and no member was added.
    EXPECT_EQ(only.text, R"({ "Id": 0 })");
}

TEST(JsonForm, EscapesSlashQuoteBackslashAndControlBytes) {
    Built b = Build([] { return JsonMessage(1).Text("T", "a/b\"c\\d\b\f\n\r\t\x01\x1f\x7f\xe5\x8c\x97").Finish(); });
    // A slash is escaped in this form, unlike in the template form, so the same text does not give
    // the same bytes in both. The byte 0x7f and the UTF-8 bytes pass through unchanged.
    EXPECT_EQ(b.text, "{ \"Id\": 1, \"T\": \"a\\/b\\\"c\\\\d\\b\\u000c\\n\\r\\t\\u0001\\u001f\x7f\xe5\x8c\x97\" }");
    // And json-c reads back exactly the bytes that went in.
    json_object *o = json_tokener_parse(b.text.c_str());
    ASSERT_NE(o, nullptr);
    // The string belongs to the parsed object, so it must be compared before the object is
    // released.
    EXPECT_STREQ(json_object_get_string(json_object_object_get(o, "T")), "a/b\"c\\d\b\f\n\r\t\x01\x1f\x7f\xe5\x8c\x97");
    json_object_put(o);
}

TEST(JsonForm, DoublesHaveSixDecimalsWhateverTheirSize) {
    Built b = Build([] { return JsonMessage(1).Double("A", 0.1).Double("B", 1e300).Double("C", -0.0).Finish(); });
    char expect[512];
    // 1e300 has 301 digits in front of its point, so the expected text needs well over 300
    // characters and the buffer of 512 holds it.
    std::snprintf(expect, sizeof expect, "{ \"Id\": 1, \"A\": 0.100000, \"B\": %f, \"C\": -0.000000 }", 1e300);
    EXPECT_EQ(b.text, expect);
}

TEST(JsonForm, LeavesJsonCsOwnDoubleFormatAlone) {
    // The library sets its format per value; a host using json-c still gets
    // json-c's default.
    std::free(JsonMessage(1).Double("A", 0.5).Finish());
    // This value is created after a message with a double has been built and freed, so a format
    // set for the whole of json-c would show here as 0.500000.
    json_object *d = json_object_new_double(0.5);
    EXPECT_STREQ(json_object_to_json_string(d), "0.5");
    json_object_put(d);
}

TEST(JsonForm, NullTextFailsTheMessage) {
    // The failure sticks: adding B afterwards is allowed but does not revive the message, so a
    // chain of calls needs checking just once, at Finish.
    EXPECT_EQ(JsonMessage(1).Int("A", 1).Text("T", nullptr).Int("B", 2).Finish(), nullptr);
}

TEST(JsonForm, AnyAllocationFailureGivesNullAndLeavesNothing) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // Twelve members make json-c grow its table, which allocates too.
    const long n = ExpectNullOnEveryAllocationFailure([] {
        // The message is created inside the lambda, so each failing run begins with a new one and
        // destroys it before the run ends.
        JsonMessage m(1);
        static const char *const texts[] = {"K0", "K1", "K2", "K3", "K4", "K5"};
        static const char *const doubles[] = {"D0", "D1", "D2", "D3", "D4", "D5"};
        // Six rounds with two members each add twelve to the Id. The chain goes on after a failed
        // member without a check, and Finish has to report the failure.
        for (int i = 0; i < 6; ++i)
            m.Text(texts[i], "a long enough text to need its own block in json-c").Double(doubles[i], 1.5);
        return m.Finish();
    });
    // More than twelve allocations means more than one per added member on average, so the
    // failures reach well into the building of the object.
    EXPECT_GT(n, 12);
}

}  // namespace
