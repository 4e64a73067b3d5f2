// AProtocolParase's own steps: the failure paths, the debug hook and the
// release of every parsed document.
#include <json-c/json.h>

#include "Support.h"

namespace {

// Recording is static because the debug hook is registered as a plain function pointer with no
// context argument. The list keeps the pointers themselves, not copies of the texts, so a test can
// check identity; a recorded text must outlive that check.
struct Hook {
    static std::vector<const char *> seen;
    static void Record(const char *t) { seen.push_back(t); }
};
std::vector<const char *> Hook::seen;

class Dispatcher : public LogTest {
protected:
    void SetUp() override {
        Hook::seen.clear();
        Hook::seen.reserve(64);  // the hook's own bookkeeping must not count as a leak
        AProtocolDebugCbReg(&Hook::Record);
    }
    void TearDown() override { AProtocolDebugCbReg(nullptr); }
};

TEST_F(Dispatcher, DropsTextsWithoutAnObjectOrAnIdBeforeTheHookAndLeavesNothing) {
    // Three kinds of failure are mixed here: text that does not parse, JSON whose top level is not
    // an object ([1,2], 30800, null), and objects without a usable top-level Id. Key case matters,
    // a null Id counts as absent, and an Id nested under Data or inside an array element is not
    // found.
    const char *cases[] = {
        "",          "   ",        "{",           "not json",   "[1,2]",          "30800",         "\"x\"",
        "null",      "true",       "{}",          R"({"id":30800})", R"({"Id":null})", R"({"ID":1})",
        R"([{"Id":30800}])",       R"({"Data":{"Id":30800}})",
    };
    for (const char *t : cases) {
        allochook::Scope scope;
        EXPECT_EQ(AProtocolParase(t), 1) << t;
        EXPECT_EQ(allochook::Live(), 0) << "left allocated after: " << t;
    }
    EXPECT_EQ(AProtocolParase(nullptr), 1);
    EXPECT_TRUE(Hook::seen.empty());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Dispatcher, IdentifiersWithoutAHandlerReachOnlyTheHookWithTheHostsPointer) {
    const char *cases[] = {
        R"({"Id":30800})", R"({"Id":30001})", R"({"Id":31001})", R"({"Id":40000,"UUID":"x"})", R"({"Id":0})",
        R"({"Id":-30409})", R"({"Id":30302})", R"({"Id":30401})", R"({"Id":30601})", R"({"Id":30205})",
        R"({"Id":30503})", R"({"Id":30710})", R"({"Id":30901})", R"({"A":1,"Id":"30800"})", R"({"Id":"abc"})",
        R"({"Id":30800.9})", R"({"Id":[30409]})",
    };
    // The two handlers that write nothing without a callback would hide a
    // wrong route: they count here instead.
    static int silentCalls;
    // A lambda without captures converts to the function pointer the registration takes, so the
    // counter has to be static; being static, it must be reset here in case the test is repeated
    // in one process.
    silentCalls = 0;
    AProtocolUUIDReqCbReg([] { ++silentCalls; });
    AProtocolNaviOperateNotifyRcvCbReg([](ENaviOpeType_, int) { return ++silentCalls; });
    for (const char *t : cases) {
        allochook::Scope scope;
        // Clearing keeps the capacity reserved in SetUp, so recording inside the scope allocates
        // nothing.
        Hook::seen.clear();
        EXPECT_EQ(AProtocolParase(t), 1) << t;
        ASSERT_EQ(Hook::seen.size(), 1u) << t;
        EXPECT_EQ(Hook::seen[0], t) << "the hook must get the very pointer passed in";
        EXPECT_EQ(allochook::Live(), 0) << "left allocated after: " << t;
    }
    AProtocolUUIDReqCbReg(nullptr);
    AProtocolNaviOperateNotifyRcvCbReg(nullptr);
    EXPECT_EQ(silentCalls, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Dispatcher, HookRunsAfterTheHandler) {
    static std::size_t hookCallsSeenByCallback;
    // 99 marks a callback that did not run at all; 0 means it ran before the hook.
    hookCallsSeenByCallback = 99;
    AProtocolSysTimeReqResponseCbReg([] { hookCallsSeenByCallback = Hook::seen.size(); });
    const char *text = R"({"Id":30101})";
    EXPECT_EQ(AProtocolParase(text), 1);
    AProtocolSysTimeReqResponseCbReg(nullptr);
    EXPECT_EQ(hookCallsSeenByCallback, 0u) << "the hook ran before the callback";
    ASSERT_EQ(Hook::seen.size(), 1u);
    EXPECT_EQ(Hook::seen[0], text);
}

TEST_F(Dispatcher, HookCanBeReplacedAndRemoved) {
    AProtocolDebugCbReg(nullptr);
    EXPECT_EQ(AProtocolParase(R"({"Id":30800})"), 1);
    EXPECT_TRUE(Hook::seen.empty());
    AProtocolDebugCbReg(&Hook::Record);
    EXPECT_EQ(AProtocolParase(R"({"Id":30800})"), 1);
    EXPECT_EQ(Hook::seen.size(), 1u);
}

TEST_F(Dispatcher, LeavesJsonCUsableForTheHost) {
    AProtocolParase(R"({"Id":30800,"X":0.5})");
    json_object *o = json_tokener_parse(R"({"a":0.25})");
    ASSERT_NE(o, nullptr);
    // Getting 0.25 back unchanged shows that json-c's process-wide number formatting is intact
    // after a dispatch. The string belongs to the object, so it is compared before the put.
    EXPECT_STREQ(json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN), R"({"a":0.25})");
    json_object_put(o);
}

}  // namespace
