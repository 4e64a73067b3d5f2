// The navigation application's life cycle and screen area: heartbeat,
// foreground/background switching, display area, retro and operations.
#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <type_traits>

#include "Support.h"

namespace {

// Exercises the life-cycle messages in both directions. Outbound, each builder's returned text is
// compared with a literal. Inbound, a JSON text goes through AProtocolParase, or a handler is
// called directly, and the registered callback records what it got in g_seen while the log capture
// keeps the line written. Cases that share a loop reset g_seen and the log first, so one call and
// one line can be demanded for each. Order matters once: the two foreground slots cannot be
// emptied again, so their empty-slot test has to run before anything fills them.
static_assert(std::is_same_v<std::underlying_type_t<ENaviOpeType_>, int>,
              "operation types travel as plain ints, and the mangled name depends on it");

// What the callbacks saw, reset by every test.
struct Seen {
    // Tests require an exact count, so a callback that never ran cannot pass on values left from
    // before, and a double delivery shows.
    int calls = 0;
    int a = 0;
    int b = 0;
    tagSTGResolution res{};
    // Kept for comparing addresses only. The contents are copied into res during the call, so no
    // test has to read through this pointer afterwards.
    const tagSTGResolution *resPtr = nullptr;
    int result = 0;  // what the int-returning callbacks answer
};
// Global because the callbacks are plain function pointers with no context argument through which
// a test could hand them its own state.
Seen g_seen;

void OnHeartBeat(int v) {
    ++g_seen.calls;
    g_seen.a = v;
}
void OnForeGroundStatus(int status, int ret) {
    ++g_seen.calls;
    g_seen.a = status;
    g_seen.b = ret;
}
void OnForeGroundRequest(int v) {
    ++g_seen.calls;
    g_seen.a = v;
}
// Copies the record while the call lasts and answers with g_seen.result, which lets a test choose
// what the handler should hand back.
int OnResolution(int ret, tagSTGResolution *r) {
    ++g_seen.calls;
    g_seen.a = ret;
    g_seen.resPtr = r;
    if (r) g_seen.res = *r;
    return g_seen.result;
}
// The enumeration converts to int unchanged, so values without an enumerator, such as INT_MAX, can
// still be compared.
int OnOperate(ENaviOpeType_ type, int ret) {
    ++g_seen.calls;
    g_seen.a = type;
    g_seen.b = ret;
    return g_seen.result;
}
// The dummies leave g_seen alone: after they replace the recording callbacks, a count that stays 0
// proves the replacement took effect.
void Dummy2(int, int) {}
void Dummy1(int) {}

// The two foreground slots refuse NULL, so once filled they stay filled for
// the rest of the process. Registering through here records that, so the
// test of their empty-slot lines can tell whether it still sees them empty.
bool g_foreGroundSlotsFilled = false;
void FillForeGroundSlots() {
    // Set before the registrations, so the slots count as filled even if one of the checks below
    // fails. A failing ASSERT leaves only this helper; the calling test goes on.
    g_foreGroundSlotsFilled = true;
    ASSERT_EQ(AProtocolNaviForeGroundStatusRcvCbReg(&OnForeGroundStatus), 0);
    ASSERT_EQ(AProtocolNaviForeGroundResponseCbReg(&OnForeGroundRequest), 0);
}

// Fills and empties just the three slots that accept NULL. Registering the foreground callbacks
// here as well would fill their slots before the first test and make it skip.
class Lifecycle : public LogTest {
protected:
    void SetUp() override {
        // Also puts result back to 0, so the int-returning callbacks answer 0 unless a test sets
        // something else.
        g_seen = Seen{};
        AProtocolHeartBeatRcvCbReg(&OnHeartBeat);
        AProtocolResolutionChangeReqCbReg(&OnResolution);
        AProtocolNaviOperateNotifyRcvCbReg(&OnOperate);
    }
    void TearDown() override {
        AProtocolHeartBeatRcvCbReg(nullptr);
        AProtocolResolutionChangeReqCbReg(nullptr);
        AProtocolNaviOperateNotifyRcvCbReg(nullptr);
    }
};

// Kept first in the file: in a whole-binary run nothing has filled the
// NULL-refusing slots yet.
TEST_F(Lifecycle, ForeGroundHandlersWithoutACallbackWriteTheirFailureLineAndReturnOne) {
    // Reached when the tests are shuffled or repeated within one process: the slots then hold
    // callbacks and the failure lines can no longer be provoked.
    if (g_foreGroundSlotsFilled) GTEST_SKIP() << "the foreground slots were filled earlier in this process";
    // The request value picks the name in the line: 0 gives NaviBack, anything else NaviFront,
    // which -3 checks for negative values.
    struct Case {
        int (*call)();
        const char *line;
    } cases[] = {
        {[] { return AProtocolNaviForeGroundStatusRcv(1, 0); }, "Vela Rcv NaviForeBackSwith Failed : Callback Unregister"},
        {[] { return AProtocolNaviForeGroundResponse(1); }, "Vela Rcv NaviFront Failed : Callback Unregister"},
        {[] { return AProtocolNaviForeGroundResponse(-3); }, "Vela Rcv NaviFront Failed : Callback Unregister"},
        {[] { return AProtocolNaviForeGroundResponse(0); }, "Vela Rcv NaviBack Failed : Callback Unregister"},
    };
    for (const Case &c : cases) {
        log.Clear();
        EXPECT_EQ(c.call(), 1) << c.line;
        EXPECT_EQ(OnlyLine(), c.line);
        EXPECT_EQ(OnlyLevel(), 8);
    }
    // Through the dispatcher as well.
    log.Clear();
    AProtocolParase(R"({"Id":30701,"ForeGroundReq":0})");
    EXPECT_EQ(OnlyLine(), "Vela Rcv NaviBack Failed : Callback Unregister");
}

// A text that fits with its NUL stays in the builder's starting block, 64 bytes here or 128 for
// the operation message. A longer one gets a block of exactly its length plus one.
TEST_F(Lifecycle, TemplateBuildersWriteTheirValuesUnchangedInTheirBlocks) {
    struct Case {
        const char *what;
        char *(*build)();
        const char *text;
        std::size_t block;
    } cases[] = {
        {"fore/back 1", [] { return AProtocolNaviForeBackSwithReq(1); }, R"({"Id":40700,"NaviForeBack":1})", 64},
        {"fore/back min", [] { return AProtocolNaviForeBackSwithReq(INT_MIN); },
         R"({"Id":40700,"NaviForeBack":-2147483648})", 64},
        {"retro 0", [] { return AProtocolRetroNotify(0); }, R"({"Id":40703,"Retro":0})", 64},
        {"retro max", [] { return AProtocolRetroNotify(INT_MAX); }, R"({"Id":40703,"Retro":2147483647})", 64},
        {"operate 3", [] { return AProtocolNaviOperateNotify(3); }, R"({"Id":40900,"Type":3})", 128},
        {"operate -1", [] { return AProtocolNaviOperateNotify(-1); }, R"({"Id":40900,"Type":-1})", 128},
        {"resolution screen",
         [] {
             tagSTGResolution r;
             r.n32Left = 0, r.n32Top = 80, r.n32Width = 1920, r.n32Height = 640;
             return AProtocolResolutionChangeReq(&r);
         },
         R"({"Id":40702,"Left":0,"Top":80,"Width":1920,"Height":640})", 64},
        {"resolution zeros", [] { tagSTGResolution r; return AProtocolResolutionChangeReq(&r); },
         R"({"Id":40702,"Left":0,"Top":0,"Width":0,"Height":0})", 64},
        // 46 fixed characters and 17 digits: 63, the most a 64-byte block holds.
        {"resolution 17 digits",
         [] {
             tagSTGResolution r;
             r.n32Left = 12345, r.n32Top = 1234, r.n32Width = 1234, r.n32Height = 1234;
             return AProtocolResolutionChangeReq(&r);
         },
         R"({"Id":40702,"Left":12345,"Top":1234,"Width":1234,"Height":1234})", 64},
        // One more and the block grows to the text.
        {"resolution 18 digits",
         [] {
             tagSTGResolution r;
             r.n32Left = 12345, r.n32Top = 12345, r.n32Width = 1234, r.n32Height = 1234;
             return AProtocolResolutionChangeReq(&r);
         },
         R"({"Id":40702,"Left":12345,"Top":12345,"Width":1234,"Height":1234})", 65},
        {"resolution full range",
         [] {
             // The longest signs and digits: 46 fixed characters plus 11 + 11 + 10 + 11 make 89,
             // and the NUL brings the block to 90.
             tagSTGResolution r;
             r.n32Left = INT_MIN, r.n32Top = INT_MIN, r.n32Width = INT_MAX, r.n32Height = INT_MIN;
             return AProtocolResolutionChangeReq(&r);
         },
         R"({"Id":40702,"Left":-2147483648,"Top":-2147483648,"Width":2147483647,"Height":-2147483648})", 90},
    };
    for (const Case &c : cases) {
        Built b = Build(c.build);
        ASSERT_FALSE(b.null) << c.what;
        EXPECT_EQ(b.text, c.text) << c.what;
        // Block sizes can be observed only while the allocation hooks work; the text is checked
        // either way.
        if (allochook::Available()) {
            EXPECT_EQ(b.block, c.block) << c.what;
        }
        EXPECT_TRUE(b.zerosBehind) << c.what;
    }
    // The log is not cleared inside the loop, so a line from any of the cases would still be here.
    EXPECT_TRUE(Lines().empty()) << "builders do not log";
}

TEST_F(Lifecycle, ResolutionBuilderRefusesANullRecord) {
    // A refused record gives the same null pointer as a failed allocation, so a caller cannot tell
    // the two apart from the result.
    EXPECT_EQ(AProtocolResolutionChangeReq(nullptr), nullptr);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Lifecycle, BuildersReturnNullAndLeaveNothingWhenMemoryRunsOut) {
    if (!allochook::Available()) GTEST_SKIP() << "allocation hooks unavailable";
    // Static so that a lambda without captures can use it; a capturing one would not convert to
    // the plain function pointer in builds.
    static tagSTGResolution big;
    // Four times INT_MIN gives 46 + 44 = 90 characters, too many for 64 bytes, so the growing path
    // meets the failures too.
    big.n32Left = big.n32Top = big.n32Width = big.n32Height = INT_MIN;
    char *(*builds[])() = {
        [] { return AProtocolNaviForeBackSwithReq(0); },
        [] { return AProtocolRetroNotify(1); },
        [] { return AProtocolNaviOperateNotify(2); },
        [] { tagSTGResolution r; return AProtocolResolutionChangeReq(&r); },
        [] { return AProtocolResolutionChangeReq(&big); },
    };
    // The lower bound of 1 keeps a builder from passing when the helper reports nothing at all.
    for (auto build : builds) EXPECT_GE(ExpectNullOnEveryAllocationFailure(build), 1);
    EXPECT_TRUE(Lines().empty());
}

// Ret is reduced to two values: 0 stays 0, while a missing Ret, 5 or -1 all arrive as 1. The area
// is read from lower-case keys alone, so "Left":99 beside "left":-1 yields -1, and absent sides
// are 0. Numbers convert as ints: 12.9 becomes 12 and "7" becomes 7.
TEST_F(Lifecycle, ResolutionResultAndAreaAreDecodedFromLowerCaseKeys) {
    struct Case {
        const char *text;
        int ret;
        tagSTGResolution want;
    } cases[] = {
        {R"({"Id":30703})", 1, {0, 0, 0, 0}},
        {R"({"Id":30703,"Ret":0})", 0, {0, 0, 0, 0}},
        {R"({"Id":30703,"Ret":5})", 1, {0, 0, 0, 0}},
        {R"({"Id":30703,"Ret":-1})", 1, {0, 0, 0, 0}},
        {R"({"Id":30703,"Ret":"0"})", 0, {0, 0, 0, 0}},  // json-c reads the string's number
        {R"({"Id":30703,"Left":10,"Top":20,"Width":30,"Height":40})", 1, {0, 0, 0, 0}},
        {R"({"Id":30703,"left":10,"top":20,"width":1920,"height":720,"Ret":1})", 1, {10, 20, 1920, 720}},
        {R"({"height":-4,"Ret":0,"Left":99,"left":-1,"Id":30703})", 0, {-1, 0, 0, -4}},
        {R"({"Id":30703,"width":12.9,"top":"7"})", 1, {0, 7, 12, 0}},
    };
    for (const Case &c : cases) {
        g_seen = Seen{};
        log.Clear();
        AProtocolParase(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.a, c.ret) << c.text;
        EXPECT_EQ(g_seen.res.n32Left, c.want.n32Left) << c.text;
        EXPECT_EQ(g_seen.res.n32Top, c.want.n32Top) << c.text;
        EXPECT_EQ(g_seen.res.n32Width, c.want.n32Width) << c.text;
        EXPECT_EQ(g_seen.res.n32Height, c.want.n32Height) << c.text;
        // Built from the expected values rather than from g_seen, so the log line and the
        // callback's arguments are checked independently of each other.
        const std::string line = "Vela Rcv ResolutionChange OK : Result(" + std::to_string(c.ret) + "), left(" +
                                 std::to_string(c.want.n32Left) + "),top(" + std::to_string(c.want.n32Top) + "),w(" +
                                 std::to_string(c.want.n32Width) + "),h(" + std::to_string(c.want.n32Height) + ")";
        EXPECT_EQ(OnlyLine(), line);
        // Level 1 goes with a delivered message, level 8 with a failure line, throughout these
        // tests.
        EXPECT_EQ(OnlyLevel(), 1);
    }
}

TEST_F(Lifecycle, ResolutionHandlerReturnsTheCallbacksResultOrZero) {
    tagSTGResolution r;
    r.n32Left = 1, r.n32Top = 2, r.n32Width = 3, r.n32Height = 4;
    for (int answer : {0, 1, -7, 42}) {
        g_seen = Seen{};
        g_seen.result = answer;
        log.Clear();
        EXPECT_EQ(AProtocolResolutionChangeRcv(0, &r), answer);
        EXPECT_EQ(g_seen.resPtr, &r) << "the callback gets the caller's record itself";
        EXPECT_EQ(OnlyLine(), "Vela Rcv ResolutionChange OK : Result(0), left(1),top(2),w(3),h(4)");
    }
    // Without a callback the handler returns 0, which a callback may also answer; only the log
    // line and its level tell the cases apart.
    AProtocolResolutionChangeReqCbReg(nullptr);
    log.Clear();
    g_seen = Seen{};
    EXPECT_EQ(AProtocolResolutionChangeRcv(1, &r), 0);
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(OnlyLine(), "Vela Rcv ResolutionChange Failed : Callback Unregister");
    EXPECT_EQ(OnlyLevel(), 8);
}

TEST_F(Lifecycle, ResolutionHandlerRefusesANullRecordInsteadOfReadingIt) {
    // A non-zero answer makes the 0 below meaningful: had the callback been asked, 5 would have
    // come back.
    g_seen.result = 5;
    EXPECT_EQ(AProtocolResolutionChangeRcv(1, nullptr), 0);
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(OnlyLine(), "Vela Rcv ResolutionChange Failed : Resolution is Null");
    EXPECT_EQ(OnlyLevel(), 8);
    // With both the callback and the record missing, the unregistered line wins, so the slot is
    // checked before the record.
    AProtocolResolutionChangeReqCbReg(nullptr);
    log.Clear();
    EXPECT_EQ(AProtocolResolutionChangeRcv(1, nullptr), 0);
    EXPECT_EQ(OnlyLine(), "Vela Rcv ResolutionChange Failed : Callback Unregister");
}

// Missing members get defaults, -1 for Status and 0 for Ret, and the callback is still called.
// Unlike the resolution result, Ret passes through as it is (3 stays 3), and the keys must be
// capitalised: "status" and "ret" count as absent.
TEST_F(Lifecycle, ForeGroundSwitchResultPassesStatusAndResultWithDefaults) {
    FillForeGroundSlots();
    struct Case {
        const char *text;
        int status, ret;
    } cases[] = {
        {R"({"Id":30700})", -1, 0},
        {R"({"Id":30700,"Status":1})", 1, 0},
        {R"({"Id":30700,"Ret":3})", -1, 3},
        {R"({"Ret":-2,"Status":0,"Id":30700})", 0, -2},
        {R"({"Id":30700,"status":1,"ret":1})", -1, 0},
    };
    for (const Case &c : cases) {
        g_seen = Seen{};
        log.Clear();
        AProtocolParase(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.a, c.status) << c.text;
        EXPECT_EQ(g_seen.b, c.ret) << c.text;
        EXPECT_EQ(OnlyLine(), "Vela Rcv NaviForeBackSwith Ok : eStatus(" + std::to_string(c.status) + "),Result(" +
                                  std::to_string(c.ret) + ")");
        EXPECT_EQ(OnlyLevel(), 1);
    }
    // The handler returns 1 here just as it does with an empty slot, so its result says nothing
    // about delivery.
    EXPECT_EQ(AProtocolNaviForeGroundStatusRcv(4, 5), 1);
}

// Only 0 means back; 2 and -1 are logged as front, yet the callback receives the number itself.
// JSON false reads as 0 and so counts as back.
TEST_F(Lifecycle, ForeGroundRequestIsNamedByItsValueAndPassedUnchanged) {
    FillForeGroundSlots();
    struct Case {
        const char *text;
        int value;
        const char *line;
    } cases[] = {
        {R"({"Id":30701,"ForeGroundReq":0})", 0, "Vela Rcv NaviBack Ok : eStatus(0)"},
        {R"({"Id":30701,"ForeGroundReq":1})", 1, "Vela Rcv NaviFront Ok : eStatus(1)"},
        {R"({"Id":30701,"ForeGroundReq":2})", 2, "Vela Rcv NaviFront Ok : eStatus(2)"},
        {R"({"Id":30701,"ForeGroundReq":-1})", -1, "Vela Rcv NaviFront Ok : eStatus(-1)"},
        {R"({"Id":30701,"ForeGroundReq":false})", 0, "Vela Rcv NaviBack Ok : eStatus(0)"},
    };
    for (const Case &c : cases) {
        g_seen = Seen{};
        log.Clear();
        AProtocolParase(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.a, c.value) << c.text;
        EXPECT_EQ(OnlyLine(), c.line);
        EXPECT_EQ(OnlyLevel(), 1);
    }
    EXPECT_EQ(AProtocolNaviForeGroundResponse(7), 1);
}

// Absent, null and wrongly capitalised members are treated alike. The slots are filled, so the
// silence comes from the missing member and not from a missing callback, which would log a failure
// line.
TEST_F(Lifecycle, MessagesWithoutTheirOneMemberCallNothingAndLogNothing) {
    FillForeGroundSlots();
    const char *texts[] = {
        R"({"Id":30701})", R"({"Id":30701,"ForeGroundReq":null})", R"({"Id":30701,"foregroundreq":1})",
        R"({"Id":30900})", R"({"Id":30900,"HeartBeat":null})",     R"({"Id":30900,"Heartbeat":1})",
    };
    for (const char *t : texts) {
        g_seen = Seen{};
        log.Clear();
        // The parser returns 1 even though no callback ran.
        EXPECT_EQ(AProtocolParase(t), 1);
        EXPECT_EQ(g_seen.calls, 0) << t;
        EXPECT_TRUE(Lines().empty()) << t;
    }
}

TEST_F(Lifecycle, NullRefusingRegistrationsKeepTheirCallback) {
    FillForeGroundSlots();
    EXPECT_EQ(AProtocolNaviForeGroundStatusRcvCbReg(nullptr), 2);
    EXPECT_EQ(AProtocolNaviForeGroundResponseCbReg(nullptr), 2);
    AProtocolParase(R"({"Id":30700,"Status":1,"Ret":1})");
    AProtocolParase(R"({"Id":30701,"ForeGroundReq":1})");
    // One call from each of the two messages, so both slots kept their callback.
    EXPECT_EQ(g_seen.calls, 2) << "the callbacks registered before still receive";
    // A new callback replaces the old one.
    EXPECT_EQ(AProtocolNaviForeGroundStatusRcvCbReg(&Dummy2), 0);
    EXPECT_EQ(AProtocolNaviForeGroundResponseCbReg(&Dummy1), 0);
    g_seen = Seen{};
    AProtocolParase(R"({"Id":30700,"Status":1,"Ret":1})");
    AProtocolParase(R"({"Id":30701,"ForeGroundReq":1})");
    EXPECT_EQ(g_seen.calls, 0);
    // TearDown does not touch these slots, so the dummies would otherwise stay in place after this
    // test.
    FillForeGroundSlots();
}

// The last case covers an identifier given as a string and placed after the member: "30900" still
// selects the heartbeat.
TEST_F(Lifecycle, HeartBeatIsPassedOnOrReportedUnregistered) {
    struct Case {
        const char *text;
        int value;
    } cases[] = {{R"({"Id":30900,"HeartBeat":7})", 7}, {R"({"Id":30900,"HeartBeat":0})", 0},
                 {R"({"HeartBeat":-12,"Id":"30900"})", -12}};
    for (const Case &c : cases) {
        g_seen = Seen{};
        log.Clear();
        AProtocolParase(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.a, c.value);
        EXPECT_EQ(OnlyLine(), "Vela Rcv HearBeat Ok : (" + std::to_string(c.value) + ")");
        EXPECT_EQ(OnlyLevel(), 1);
    }
    // The member is present this time and only the callback is missing, which is logged at level
    // 8, whereas a missing member is silent.
    AProtocolHeartBeatRcvCbReg(nullptr);
    log.Clear();
    g_seen = Seen{};
    AProtocolParase(R"({"Id":30900,"HeartBeat":7})");
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(OnlyLine(), "Vela Rcv HearBeat Failed : Callback Unregister");
    EXPECT_EQ(OnlyLevel(), 8);
}

// Absent members default to -1 for OpeType and 0 for Ret. The log is never cleared here, so the
// final check covers every call made, with and without a callback.
TEST_F(Lifecycle, OperationReportIsSilentAndReturnsTheCallbacksResultOrMinusOne) {
    struct Case {
        const char *text;
        int type, ret;
    } cases[] = {
        {R"({"Id":30904})", -1, 0},
        {R"({"Id":30904,"OpeType":3})", 3, 0},
        {R"({"Id":30904,"Ret":1})", -1, 1},
        {R"({"Id":30904,"OpeType":2147483647,"Ret":-5})", INT_MAX, -5},
    };
    for (const Case &c : cases) {
        g_seen = Seen{};
        AProtocolParase(c.text);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        EXPECT_EQ(g_seen.a, c.type) << c.text;
        EXPECT_EQ(g_seen.b, c.ret) << c.text;
    }
    // Set after the loop because each case there resets g_seen, and result with it.
    g_seen.result = 9;
    EXPECT_EQ(AProtocolNaviOperateNotifyRcv(static_cast<ENaviOpeType_>(4), 0), 9);
    AProtocolNaviOperateNotifyRcvCbReg(nullptr);
    g_seen = Seen{};
    // An empty slot gives -1, where the resolution handler gives 0 in the same situation.
    EXPECT_EQ(AProtocolNaviOperateNotifyRcv(E_NAVI_OPE_TYPE_UNKNOWN, 0), -1);
    AProtocolParase(R"({"Id":30904})");
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_TRUE(Lines().empty()) << "the operation report never logs";
}

TEST_F(Lifecycle, OperationHandlerIsReachedThroughItsMangledName) {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so the symbol found
    // belongs to the very copy whose slot SetUp filled.
    void *lib = dlopen(APROTOCOL_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Handler = int (*)(ENaviOpeType_, int);
    // The name encodes the signature: 29 characters of function name, 13 of ENaviOpeType_, then i
    // for int. Renaming the enumeration or changing a parameter type changes the symbol, and
    // callers that look it up by this text no longer find it.
    auto h = reinterpret_cast<Handler>(dlsym(lib, "_Z29AProtocolNaviOperateNotifyRcv13ENaviOpeType_i"));
    ASSERT_NE(h, nullptr);
    // The plain name must be absent: the handler is exported with C++ linkage only.
    EXPECT_EQ(dlsym(lib, "AProtocolNaviOperateNotifyRcv"), nullptr);
    g_seen.result = 3;
    EXPECT_EQ(h(static_cast<ENaviOpeType_>(11), 1), 3);
    EXPECT_EQ(g_seen.a, 11);
    // A successful dlopen adds a reference even with RTLD_NOLOAD; this gives it back and the
    // library stays loaded.
    dlclose(lib);
}

TEST_F(Lifecycle, EachHandlerLogsFromItsOwnSourceFile) {
    FillForeGroundSlots();
    tagSTGResolution r;
    struct Case {
        // All the lambdas take the record so that they share one pointer type; only the resolution
        // handler uses it.
        void (*call)(tagSTGResolution *);
        const char *file;
    } cases[] = {
        {[](tagSTGResolution *) { AProtocolHeartBeatRcv(1); }, "func/AProtocolLifeCycle.cpp"},
        {[](tagSTGResolution *) { AProtocolNaviForeGroundStatusRcv(1, 1); }, "func/AProtocolLifeCycle.cpp"},
        {[](tagSTGResolution *) { AProtocolNaviForeGroundResponse(1); }, "func/AProtocolLifeCycle.cpp"},
        {[](tagSTGResolution *p) { AProtocolResolutionChangeRcv(1, p); }, "func/AProtocolHMI.cpp"},
    };
    for (const Case &c : cases) {
        log.Clear();
        c.call(&r);
        // Has to stop the test on failure, since records[0] is read next.
        ASSERT_EQ(log.records.size(), 1u) << c.file;
        EXPECT_EQ(log.records[0].file, c.file) << log.records[0].text;
        // Only the sign is checked, so moving code within a source file does not break the test.
        EXPECT_GT(log.records[0].line, 0);
    }
}

}  // namespace
