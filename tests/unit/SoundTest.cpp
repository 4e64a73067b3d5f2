// Voice prompts, mute state and volume levels.
#include <climits>
#include <string>

#include "Support.h"

namespace {

// a and b serve several callbacks: the mute state arrives in a, the volume levels as current in a
// and total in b.
struct Seen {
    int calls = 0;
    int a = 0;
    int b = 0;
    bool textNull = false;
    std::string text;
};
Seen g_seen;

// Notes a NULL separately because the stored text is empty for both NULL and "". The text is
// copied, so the test does not depend on the pointer after the call.
void OnText(const char *t) {
    ++g_seen.calls;
    g_seen.textNull = t == nullptr;
    g_seen.text = t ? t : "";
}
void OnMute(int v) {
    ++g_seen.calls;
    g_seen.a = v;
}
void OnQueryVolum() { ++g_seen.calls; }
void OnVolum(int cur, int total) {
    ++g_seen.calls;
    g_seen.a = cur;
    g_seen.b = total;
}

// Registers all four sound callbacks for each test and removes them afterwards, as the
// registrations outlive the fixture. The callbacks share g_seen, so a count of 1 also means that
// no other sound callback ran.
class Sound : public LogTest {
protected:
    void SetUp() override {
        g_seen = Seen{};
        AProtocolNaviTextRcvCbReg(&OnText);
        AProtocolMuteStateRcvCbReg(&OnMute);
        AProtocolNaviQuerySysVolumCbReg(&OnQueryVolum);
        AProtocolNaviVolumRcvCbReg(&OnVolum);
    }
    void TearDown() override { Unregister(); }
    // Used by the clean-up and also by the test that needs the handlers without callbacks.
    static void Unregister() {
        AProtocolNaviTextRcvCbReg(nullptr);
        AProtocolMuteStateRcvCbReg(nullptr);
        AProtocolNaviQuerySysVolumCbReg(nullptr);
        AProtocolNaviVolumRcvCbReg(nullptr);
    }
    // Parses `text` and expects exactly one level-1 line.
    void Receive(const char *text, const std::string &line) {
        // Cleared for every message, so a test can call this in a loop and still expect exactly
        // one call and one line.
        g_seen = Seen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(text), 1);
        EXPECT_EQ(g_seen.calls, 1) << text;
        EXPECT_EQ(OnlyLine(), line) << text;
        EXPECT_EQ(OnlyLevel(), 1) << text;
    }
};

// The extreme levels test the fixed block. Their text is 59 characters long and with its NUL takes
// 60 of the 64 bytes; two INT_MIN values would take 61.
TEST_F(Sound, VolumeAndMuteBuildersWriteTheirTemplates) {
    struct Case {
        char *(*build)();
        const char *text;
    } cases[] = {
        {[] { return AProtocolVolumValueNotify(3, 15); }, R"({"Id":40201,"CurLevel":3,"TotalLevel":15})"},
        {[] { return AProtocolVolumValueNotify(0, 0); }, R"({"Id":40201,"CurLevel":0,"TotalLevel":0})"},
        {[] { return AProtocolVolumValueNotify(INT_MIN, INT_MAX); },
         R"({"Id":40201,"CurLevel":-2147483648,"TotalLevel":2147483647})"},
        {[] { return AProtocolMuteStateReq(); }, R"({"Id":40200})"},
    };
    for (const Case &c : cases) {
        Built b = Build(c.build);
        ASSERT_FALSE(b.null) << c.text;
        EXPECT_EQ(b.text, c.text);
        if (allochook::Available()) {
            EXPECT_EQ(b.block, 64u) << c.text;
        }
        // The rest of the 64-byte block behind the text must be zero as well.
        EXPECT_TRUE(b.zerosBehind) << c.text;
    }
    // Building a message writes nothing to the log.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Sound, BuildersReturnNullAndLeaveNothingWhenMemoryRunsOut) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // At least one allocation must have been made to fail, or the check would prove nothing.
    EXPECT_GE(ExpectNullOnEveryAllocationFailure([] { return AProtocolVolumValueNotify(3, 15); }), 1);
    EXPECT_GE(ExpectNullOnEveryAllocationFailure([] { return AProtocolMuteStateReq(); }), 1);
}

TEST_F(Sound, PromptTextArrivesAsTheMembersText) {
    struct Case {
        const char *text;
        const char *prompt;
    } cases[] = {
        {R"({"Id":30201,"SoundText":"In 300 metres turn left"})", "In 300 metres turn left"},
        {R"({"Id":30201,"SoundText":""})", ""},
        {R"({"Id":30201,"SoundText":5})", "5"},  // not a string: its JSON text
        {R"({"Id":30201,"SoundText":true})", "true"},
        {R"({"Id":30201,"SoundText":"\u524d\u65b9"})", "\xe5\x89\x8d\xe6\x96\xb9"},
        // A prompt is data, never a format: its % signs reach the log as they are.
        {R"({"Id":30201,"SoundText":"100%s %d%n"})", "100%s %d%n"},
    };
    for (const Case &c : cases) {
        // The expected line is put together by plain concatenation, so a prompt such as 100%s %d%n
        // must appear in it unchanged.
        Receive(c.text, std::string("Vela Rcv NaviText Ok : (") + c.prompt + ")");
        EXPECT_FALSE(g_seen.textNull) << c.text;
        EXPECT_EQ(g_seen.text, c.prompt);
    }
}

// An explicit null counts as missing, and member names are case-sensitive, so "soundtext" is not
// found. The message still returns 1, and not even a failure line is written.
TEST_F(Sound, PromptWithoutSoundTextCallsNothing) {
    for (const char *t : {R"({"Id":30201})", R"({"Id":30201,"SoundText":null})", R"({"Id":30201,"soundtext":"x"})"}) {
        EXPECT_EQ(AProtocolParase(t), 1);
        EXPECT_EQ(g_seen.calls, 0) << t;
    }
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Sound, NullPromptFromTheHostIsLoggedAsSuchAndPassedOn) {
    // Called directly because a message without a prompt text never gets as far as this handler.
    AProtocolNaviTextRcvResponse(nullptr);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(g_seen.textNull);
    EXPECT_EQ(OnlyLine(), "Vela Rcv NaviText Ok : Text is Null");
    EXPECT_EQ(OnlyLevel(), 1);
}

// A missing MuteState becomes -1, which keeps it apart from a real 0, while missing volume levels
// become 0. A number given as a string is converted, so "1" arrives as 1.
TEST_F(Sound, MuteStateAndVolumeLevelsTakeTheirDefaults) {
    struct Case {
        const char *text;
        int a, b;
        bool volum;  // 30204, else 30202
    } cases[] = {
        {R"({"Id":30202})", -1, 0, false},
        {R"({"Id":30202,"MuteState":1})", 1, 0, false},
        {R"({"Id":30202,"MuteState":0})", 0, 0, false},
        {R"({"Id":30202,"MuteState":"1"})", 1, 0, false},
        {R"({"Id":30204,"TotalLevel":15})", 0, 15, true},
        {R"({"Id":30204,"CurLevel":4})", 4, 0, true},
        {R"({"Id":30204})", 0, 0, true},
        {R"({"TotalLevel":30,"CurLevel":-2,"Id":30204})", -2, 30, true},
    };
    for (const Case &c : cases) {
        const std::string line = c.volum ? "Vela Rcv NaviVolum Ok : Cur(" + std::to_string(c.a) + "),Total(" +
                                               std::to_string(c.b) + ")"
                                         : "Vela Rcv MuteState Ok : (" + std::to_string(c.a) + ")";
        Receive(c.text, line);
        EXPECT_EQ(g_seen.a, c.a) << c.text;
        // For the mute cases b is expected to be 0, because OnMute leaves it as Receive reset it.
        EXPECT_EQ(g_seen.b, c.b) << c.text;
    }
}

TEST_F(Sound, SystemVolumeQueryCallsItsCallback) {
    // The callback takes no arguments, and a member the message does not need changes nothing.
    Receive(R"({"Id":30203,"Anything":1})", "Vela Rcv NaviQuerySysVolum Ok");
}

TEST_F(Sound, HandlersWithoutACallbackWriteTheirFailureLineFromTheSoundSource) {
    Unregister();
    struct Case {
        const char *text;
        const char *line;
    } cases[] = {
        {R"({"Id":30201,"SoundText":"x"})", "Vela Rcv NaviText Failed : Callback Unregister"},
        {R"({"Id":30202,"MuteState":1})", "Vela Rcv MuteState Failed : Callback Unregister"},
        {R"({"Id":30203})", "Vela Rcv NaviQuerySysVolum Failed : Callback Unregister"},
        {R"({"Id":30204,"CurLevel":1})", "Vela Rcv NaviVolum Failed : Callback Unregister"},
    };
    for (const Case &c : cases) {
        log.Clear();
        AProtocolParase(c.text);
        EXPECT_EQ(OnlyLine(), c.line);
        EXPECT_EQ(OnlyLevel(), 8);
        // Guards the access to the first record in the next line, which an empty log would make
        // invalid.
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].file, "func/AProtocolSoundPlay.cpp");
    }
    log.Clear();
    // Without a callback even a NULL text gives the line about the callback and not "Text is
    // Null", so the missing callback takes precedence.
    AProtocolNaviTextRcvResponse(nullptr);
    EXPECT_EQ(OnlyLine(), "Vela Rcv NaviText Failed : Callback Unregister");
    // g_seen was last reset in SetUp, so this covers the four messages as well as the direct call.
    EXPECT_EQ(g_seen.calls, 0);
}

}  // namespace
