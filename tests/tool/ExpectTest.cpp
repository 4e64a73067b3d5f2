// The expect engine that the host's wait and expect and the simulator's
// expect and expect_none steps share: what passes, what the backlog keeps
// for a later check, and the words of a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talk/Expect.h"
#include "text/Json.h"

namespace {

using namespace aptool;
using expect::Check;
using expect::Condition;
using expect::Engine;
using expect::Message;
using Verdict = Engine::Verdict;

JsonPtr Parse(const std::string &text) {
    std::string why;
    JsonPtr v = ParseWhole(text, why);
    EXPECT_TRUE(why.empty()) << text << ": " << why;
    return v;
}

TEST(ExpectCondition, WhatPassesAndWhatDiffers) {
    struct Case {
        bool written;       // KEY=VALUE as the host takes it; else a step's member and JSON value
        const char *key;
        const char *value;  // as written, or JSON
        const char *values;
        const char *differs;
    } cases[] = {
        {true, "ret", "0", R"({"ret":0})", ""},
        {true, "ret", "0", R"({"ret":0.0})", ""},  // numbers by value
        {true, "ret", "0", R"({"ret":"0"})", ""},  // a text of the words written
        {true, "ret", "0", R"({"ret":3})", "ret=3 (not 0)"},
        {true, "ret", "0", R"({"other":0})", "ret absent"},
        {true, "zoom", "true", R"({"zoom":true})", ""},
        {true, "s", "null", R"({"s":null})", ""},
        {true, "version.szSoftVer", "NV3.8", R"({"version":{"szSoftVer":"NV3.8"}})", ""},
        {true, "version.szSoftVer", "NV9", R"({"version":{"szSoftVer":"NV3.8"}})",
         R"(version.szSoftVer="NV3.8" (not NV9))"},
        {true, "list.1.szName", "B", R"({"list":[{"szName":"A"},{"szName":"B"}]})", ""},
        {true, "list.5.szName", "A", R"({"list":[{"szName":"A"}]})", "list.5.szName absent"},
        {true, "list.x", "A", R"({"list":["A"]})", "list.x absent"},
        {true, "a..b", "1", R"({"a":{"":{"b":1}}})", "a..b absent"},  // an empty part names nothing
        {false, "IsGuide", "1", R"({"IsGuide":1.0})", ""},
        {false, "IsGuide", "1", R"({"IsGuide":0})", "IsGuide=0 (not 1)"},
        {false, "IsGuide", "1", R"({"IsGuide":"1"})", R"(IsGuide="1" (not 1))"},  // JSON values only
        {false, "a.b", "1", R"({"a.b":1})", ""},  // a member's name is no path
        {false, "Name", R"("x")", R"({"Name":"y"})", R"(Name="y" (not "x"))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value + " on " + c.values);
        JsonPtr want = c.written ? nullptr : Parse(c.value);
        const Condition cond = c.written ? Condition::Written(c.key, c.value) : Condition::Member(c.key, want.get());
        EXPECT_EQ(cond.Differs(Parse(c.values).get()), c.differs);
    }
}

TEST(ExpectCondition, ALongValueIsCut) {
    const std::string got = R"({"s":")" + std::string(300, 'x') + R"("})";
    const std::string d = Condition::Written("s", "y").Differs(Parse(got).get());
    EXPECT_LT(d.size(), 150u) << d;
    EXPECT_NE(d.find("(not y)"), std::string::npos) << d;
}

Check Expect(int id, std::vector<Condition> conditions = {}) {
    Check c;
    c.ids = {id};
    c.what = std::to_string(id);
    c.conditions = std::move(conditions);
    return c;
}

std::vector<Condition> Ret(const char *value) {
    std::vector<Condition> v;
    v.push_back(Condition::Written("ret", value));
    return v;
}

TEST(ExpectEngine, ABacklogPassesChecksInTurnAndAFailedCheckTakesIt) {
    Engine e("<peer>");
    e.Offer({1, 30402, R"({"ret":0})"}, 0);
    e.Offer({2, 30402, R"({"ret":1})"}, 0);
    e.Offer({3, 31002, R"({})"}, 0);
    ASSERT_EQ(e.Begin(Expect(30402, Ret("0")), 1), Verdict::Passed);
    EXPECT_EQ(e.DecidedAt(), 1);
    // what came after the message that passed it stays for the next check
    ASSERT_EQ(e.Begin(Expect(30402, Ret("1")), 1), Verdict::Passed);
    EXPECT_EQ(e.DecidedAt(), 2);
    ASSERT_EQ(e.Begin(Expect(31002), 1), Verdict::Passed);
    EXPECT_EQ(e.DecidedAt(), 3);
    // a message the last check took counts for no later one
    EXPECT_EQ(e.Begin(Expect(30402), 1), Verdict::Open);
    EXPECT_EQ(e.End(), "no 30402 came, nor anything else");

    e.Offer({4, 30402, R"({"ret":3})"}, 2);
    e.Offer({5, 30900, R"({})"}, 2);
    EXPECT_EQ(e.Begin(Expect(30402, Ret("0")), 3), Verdict::Open);
    EXPECT_EQ(e.End(), "30402 came 1 time, never so; the closest: <peer>:4 30402 ret=3 (not 0)");
    EXPECT_EQ(e.Begin(Expect(30900), 4), Verdict::Open);  // the failed expect took the backlog
}

// A check that sees nothing of its identifiers because an earlier, named
// check took the last of them says which one: of several identifiers, the
// one taken last; in a step's words (no source) by the identifier alone.
TEST(ExpectEngine, AFailureNamesTheCheckThatTookItsMessage) {
    auto named = [](std::vector<int> ids, std::string by, std::vector<Condition> conditions = {}) {
        Check c;
        c.ids = std::move(ids);
        c.what = std::to_string(c.ids.front());
        c.conditions = std::move(conditions);
        c.by = std::move(by);
        return c;
    };
    Engine e("<peer>");
    e.Offer({1, 30402, R"({"ret":0})"}, 0);
    ASSERT_EQ(e.Begin(named({30402}, "the wait at stdin:1"), 0), Verdict::Passed);
    e.Offer({2, 30403, R"({"ret":0})"}, 0);
    ASSERT_EQ(e.Begin(named({30403}, "the expect at stdin:2"), 0), Verdict::Passed);
    ASSERT_EQ(e.Begin(named({30402}, "", Ret("0")), 1), Verdict::Open);
    EXPECT_EQ(e.End(), "no 30402 came, nor anything else; the last 30402, <peer>:1, was taken by the wait at stdin:1");
    ASSERT_EQ(e.Begin(named({30402, 30403}, ""), 1), Verdict::Open);
    e.Offer({3, 30900, R"({})"}, 1);
    EXPECT_EQ(e.End(), "no 30402 came; what came: 30900; the last 30403, <peer>:2, was taken by the expect at stdin:2");
    // a near miss is named along with it; a check without a name is not
    e.Offer({4, 30402, R"({"ret":5})"}, 2);
    ASSERT_EQ(e.Begin(named({30402}, "", Ret("0")), 2), Verdict::Open);
    EXPECT_EQ(e.End(), "30402 came 1 time, never so; the closest: <peer>:4 30402 ret=5 (not 0); the last 30402, "
                       "<peer>:1, was taken by the wait at stdin:1");
    e.Offer({5, 30900, R"({})"}, 3);
    ASSERT_EQ(e.Begin(named({30900}, ""), 3), Verdict::Passed);
    ASSERT_EQ(e.Begin(named({30900}, ""), 3), Verdict::Open);
    EXPECT_EQ(e.End(), "no 30900 came, nor anything else");

    Engine steps("");
    steps.Offer({0, 40402, R"({"IsGuide":1})"}, 0);
    ASSERT_EQ(steps.Begin(named({40402}, "step 2 (line 3)"), 0), Verdict::Passed);
    ASSERT_EQ(steps.Begin(named({40402}, "step 3 (line 4)"), 0), Verdict::Open);
    EXPECT_EQ(steps.End(), "no 40402 came, nor anything else; the last 40402 was taken by step 2 (line 3)");
}

TEST(ExpectEngine, WhatCameInsteadAndTheClosestMisses) {
    Engine e("<peer>");
    ASSERT_EQ(e.Begin(Expect(30301), 0), Verdict::Open);
    for (int id : {30900, 30308, 30900, 0}) EXPECT_EQ(e.Offer({1, id, R"({})"}, 0), Verdict::Open);
    EXPECT_EQ(e.End(), "no 30301 came; what came: 30308, 30900 (2 times)");
    EXPECT_EQ(e.Begin(Expect(30900), 1), Verdict::Open);  // what came during a check is not kept
    for (int id = 1; id <= 20; ++id) e.Offer({1, id, R"({})"}, 1);
    const std::string came = e.End();
    EXPECT_NE(came.find("what came: 1, 2,"), std::string::npos) << came;
    EXPECT_NE(came.find(", 12"), std::string::npos) << came;
    EXPECT_EQ(came.find(", 13"), std::string::npos) << "at most 12 others: " << came;

    std::vector<Condition> three;
    for (const char *k : {"a", "b", "c"}) three.push_back(Condition::Written(k, "1"));
    Check c = Expect(30402, std::move(three));
    ASSERT_EQ(e.Begin(std::move(c), 2), Verdict::Open);
    e.Offer({10, 30402, R"({"a":1})"}, 2);             // 2 differ
    e.Offer({11, 30402, std::nullopt}, 2);             // dropped: the farthest
    e.Offer({12, 30402, R"({"a":1,"b":1,"c":2})"}, 2);  // 1
    e.Offer({13, 30402, R"({"a":1,"b":2})"}, 2);        // 2, after the first of 2
    EXPECT_EQ(e.End(),
              "30402 came 4 times, never so; the closest: <peer>:12 30402 c=2 (not 1); "
              "<peer>:10 30402 b absent, c absent; <peer>:13 30402 b=2 (not 1), c absent");

    // a wait takes any text of its identifier, values or not
    ASSERT_EQ(e.Begin(Expect(30402), 3), Verdict::Open);
    EXPECT_EQ(e.Offer({14, 30402, std::nullopt}, 3), Verdict::Passed);
    EXPECT_EQ(e.DecidedAt(), 14);
}

TEST(ExpectEngine, AnExpectNoneFailsAtItsMessageAndTakesNothing) {
    Engine e("");
    auto none = [] {
        Check c;
        c.ids = {40402, 40403};
        c.what = "GoHomeReq";
        c.none = true;
        return c;
    };
    ASSERT_EQ(e.Begin(none(), 10), Verdict::Open);
    EXPECT_EQ(e.Offer({0, 40401, R"({"Id":40401})"}, 10.5), Verdict::Open);
    ASSERT_EQ(e.Offer({0, 40403, R"( {"Id": 40403, "IsGuide": 1} )"}, 11.5), Verdict::Failed);
    EXPECT_EQ(e.Failure(), R"(40403 came after 1.50 s: {"Id":40403,"IsGuide":1})");
    ASSERT_EQ(e.Begin(none(), 12), Verdict::Open);
    EXPECT_EQ(e.End(), "") << "its time up, an expect_none has passed";

    // what came during it stays for the next expect
    Check later;
    later.ids = {40401};
    later.what = "40401";
    later.conditions.push_back(Condition::Member("Id", Parse("40401").get()));
    EXPECT_EQ(e.Begin(std::move(later), 13), Verdict::Passed);
}

TEST(ExpectEngine, TheBacklogKeepsTheLatestOnly) {
    Engine e("<peer>");
    e.Offer({1, 30402, R"({})"}, 0);
    for (long i = 0; i < 16384; ++i) e.Offer({2 + i, 30900, R"({})"}, 0);
    EXPECT_EQ(e.Begin(Expect(30402), 1), Verdict::Open) << "past the count";
    e.End();
    e.Offer({1, 30402, R"({})"}, 2);
    e.Offer({2, 30900, R"({"s":")" + std::string(1024 * 1024, 'x') + R"("})"}, 2);
    EXPECT_EQ(e.Begin(Expect(30402), 3), Verdict::Open) << "past the bytes";
}

}  // namespace
