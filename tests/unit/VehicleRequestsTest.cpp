// Requests from the navigation application: the UUID, system time, network
// setting and U-disk requests and the version message, through the
// dispatcher and through the handlers called directly.
#include <cstring>
#include <string>

#include "Support.h"

namespace {

// What the callbacks saw; `linesAtCall` is how many log lines had been
// written when the callback ran (the Ok line comes first).
struct Seen {
    int calls = 0;
    // Marks a callback that never delivered a flag. The cases expect only 0 or 1 from a real call,
    // so -100 cannot be mistaken for one.
    int flag = -100;
    bool hadRecord = false;
    tagSTAutoVersion version{};
    std::size_t linesAtCall = 0;
};
Seen g_seen;
// Points at the log of the running test's fixture, so that the free callback functions can read
// it. It is null between tests, and Called then records 0 lines.
const aphost::RecordingSink *g_log = nullptr;

void Called() {
    ++g_seen.calls;
    g_seen.linesAtCall = g_log ? g_log->records.size() : 0;
}
void OnUuid() { Called(); }
void OnUDisk() { Called(); }
void OnSysTime() { Called(); }
void OnNetwork(int open) {
    Called();
    g_seen.flag = open;
}
void OnVersion(const tagSTAutoVersion *v) {
    Called();
    g_seen.hadRecord = v != nullptr;
    // Copied during the call, so that the checks made after AProtocolParase returns do not depend
    // on how long the handler's record lives.
    if (v) g_seen.version = *v;
}

class VehicleRequests : public LogTest {
protected:
    // The callback slots and g_seen outlive a single test, so each test starts by clearing what
    // was seen and registering all five callbacks again.
    void SetUp() override {
        g_seen = Seen{};
        g_log = &log;
        AProtocolUUIDReqCbReg(&OnUuid);
        AProtocolUDiskInfoReqCbReg(&OnUDisk);
        AProtocolSysTimeReqResponseCbReg(&OnSysTime);
        AProtocolNetworkSetResponseCbReg(&OnNetwork);
        AProtocolAutoVersionRcvReg(&OnVersion);
    }
    void TearDown() override {
        AProtocolUUIDReqCbReg(nullptr);
        AProtocolUDiskInfoReqCbReg(nullptr);
        AProtocolSysTimeReqResponseCbReg(nullptr);
        AProtocolNetworkSetResponseCbReg(nullptr);
        AProtocolAutoVersionRcvReg(nullptr);
        // The log belongs to the fixture object, which is destroyed after each test, so the
        // pointer must not survive it.
        g_log = nullptr;
    }
};

// ---- 31002, version ----------------------------------------------------------

TEST_F(VehicleRequests, VersionTextsAreBoundedAndOnlyTheDataVersionIsCutAtItsNewline) {
    // Texts of 100 characters must come out as their first 63. Both strings are declared before
    // the table because its rows keep pointers into c63.
    const std::string c100(100, 'c');
    const std::string c63(63, 'c');
    struct Case {
        // In these raw strings \n is the JSON escape, which becomes a newline only when parsed.
        // DataVer then ends at its first newline, so "x\n\ny" gives "x", while SoftVer and Channel
        // keep theirs. A null value gives an empty text; 5 and true arrive as "5" and "true".
        std::string text;
        const char *soft, *data, *channel;
    } cases[] = {
        {R"({"Id":31002,"SoftVer":"V1.2","DataVer":"D20240101","Channel":"CH7"})", "V1.2", "D20240101", "CH7"},
        {R"({"Id":31002,"SoftVer":"1.0\nbuild 7","DataVer":"1.0\nbuild 7","Channel":"a\nb"})", "1.0\nbuild 7", "1.0",
         "a\nb"},
        {R"({"Id":31002,"DataVer":"\nrest"})", "", "", ""},
        {R"({"Id":31002,"DataVer":"x\n\ny"})", "", "x", ""},
        {R"({"Id":31002,"Channel":")" + c100 + R"("})", "", "", c63.c_str()},
        {R"({"Id":31002,"SoftVer":")" + c100 + "\\n" + R"(","DataVer":")" + c100 + R"("})", c63.c_str(), c63.c_str(),
         ""},
        {R"({"Id":31002})", "", "", ""},
        {R"({"Id":31002,"SoftVer":"","DataVer":"","Channel":""})", "", "", ""},
        {R"({"Id":31002,"SoftVer":null,"Channel":5,"DataVer":true})", "", "true", "5"},
        {R"({"Channel":"last","Id":31002})", "", "", "last"},
    };
    for (const Case &c : cases) {
        g_seen = Seen{};
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.text.c_str()), 1);
        ASSERT_EQ(g_seen.calls, 1) << c.text;
        ASSERT_TRUE(g_seen.hadRecord);
        EXPECT_STREQ(g_seen.version.szSoftVer, c.soft) << c.text;
        EXPECT_STREQ(g_seen.version.szDataVer, c.data) << c.text;
        EXPECT_STREQ(g_seen.version.szChannel, c.channel) << c.text;
        ASSERT_EQ(log.records.size(), 1u) << c.text;
        EXPECT_EQ(log.records[0].level, 8);
        // The line shows the texts as delivered, already bounded and cut, not as they came in the
        // message.
        EXPECT_EQ(log.records[0].text, std::string("Vela Rcv AutoVersion Ok : soft(") + c.soft + "),data(" + c.data +
                                           "),channel(" + c.channel + ")");
        EXPECT_EQ(log.records[0].file, "func/AProtocolSysInfo.cpp");
        EXPECT_EQ(g_seen.linesAtCall, 1u) << "the Ok line comes before the callback";
    }
}

// Calls the handler directly, since every message in the test above, even one with no version
// fields, arrives with a record. The callback is registered, so the zero calls come from the null
// check.
TEST_F(VehicleRequests, VersionHandlerRefusesANullRecordInsteadOfPassingItOn) {
    AProtocolAutoVersionRcv(nullptr);
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(OnlyLine(), "Vela Rcv AutoVersion Failed : Info is Null");
    EXPECT_EQ(OnlyLevel(), 8);
    EXPECT_EQ(log.records[0].file, "func/AProtocolSysInfo.cpp");
}

// ---- 30702, network setting --------------------------------------------------

TEST_F(VehicleRequests, NetworkSettingDeliversTheFlagAndNothingWithoutTheKey) {
    // Any value that converts to a nonzero integer gives 1, so 2, -1 and "3" all arrive as 1. The
    // conversion comes first: 0.5 becomes 0 and is delivered as 0. A null value counts as a
    // missing key, and the key is case-sensitive.
    struct Case {
        const char *text;
        int calls;
        int flag;
    } cases[] = {
        {R"({"Id":30702,"WifiOpenReq":2})", 1, 1},
        {R"({"Id":30702,"WifiOpenReq":1})", 1, 1},
        {R"({"Id":30702,"WifiOpenReq":-1})", 1, 1},
        {R"({"Id":30702,"WifiOpenReq":0})", 1, 0},
        {R"({"Id":30702,"WifiOpenReq":"3"})", 1, 1},
        {R"({"Id":30702,"WifiOpenReq":0.5})", 1, 0},
        {R"({"Id":30702,"WifiOpenReq":true})", 1, 1},
        {R"({"Id":30702})", 0, -100},
        {R"({"Id":30702,"WifiOpenReq":null})", 0, -100},
        {R"({"Id":30702,"wifiopenreq":1})", 0, -100},
    };
    for (const Case &c : cases) {
        g_seen = Seen{};
        log.Clear();
        AProtocolParase(c.text);
        EXPECT_EQ(g_seen.calls, c.calls) << c.text;
        EXPECT_EQ(g_seen.flag, c.flag) << c.text;
        if (c.calls) {
            EXPECT_EQ(OnlyLine(), "Vela Rcv Open NetWork Setting Ok") << c.text;
            EXPECT_EQ(OnlyLevel(), 1);
            EXPECT_EQ(g_seen.linesAtCall, 1u);
        } else {
            EXPECT_TRUE(Lines().empty()) << c.text;
        }
    }
}

// ---- 30000 and 30101, the bare requests ------------------------------------

TEST_F(VehicleRequests, UuidRequestCallsItsCallbackSilently) {
    AProtocolParase(R"({"Id":30000,"UUID":"ignored"})");
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(VehicleRequests, SystemTimeRequestLogsAtLevel1BeforeItsCallback) {
    AProtocolParase(R"({"Id":30101})");
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(OnlyLine(), "Vela Rcv NaviReqSysTime Ok");
    EXPECT_EQ(OnlyLevel(), 1);
    EXPECT_EQ(g_seen.linesAtCall, 1u);
}

// ---- without callbacks ------------------------------------------------------

TEST_F(VehicleRequests, WithoutCallbacksEachRequestWritesItsFailureLineOrNothing) {
    // Used here to unregister all five callbacks. It also clears g_log, which is why that is set
    // again; GoogleTest's own call at the end merely registers null once more.
    TearDown();
    g_log = &log;
    struct Case {
        const char *text;
        // The 30702 message without its key stays silent here too, so the key is looked at before
        // the callback. Failure lines are at level 8, even for the requests whose Ok line is at
        // level 1.
        const char *line;  // nullptr: silent
    } cases[] = {
        {R"({"Id":30000})", nullptr},
        {R"({"Id":30101})", "Vela Rcv NaviReqSysTime Failed : Callback Unregister"},
        {R"({"Id":30702,"WifiOpenReq":1})", "Vela Rcv Open NetWork Setting Failed : Callback Unregister"},
        {R"({"Id":30702})", nullptr},
        {R"({"Id":31002,"SoftVer":"1"})", "Vela Rcv AutoVersion Failed : Callback Unregister"},
    };
    for (const Case &c : cases) {
        log.Clear();
        EXPECT_EQ(AProtocolParase(c.text), 1);
        if (c.line == nullptr) {
            EXPECT_TRUE(Lines().empty()) << c.text;
            continue;
        }
        ASSERT_EQ(log.records.size(), 1u) << c.text;
        EXPECT_EQ(log.records[0].text, c.line);
        EXPECT_EQ(log.records[0].level, 8);
        EXPECT_EQ(log.records[0].file, "func/AProtocolSysInfo.cpp");
    }
    EXPECT_EQ(g_seen.calls, 0);
}

// ---- U-disk request (host-called) ------------------------------------------

TEST_F(VehicleRequests, UDiskRequestReturns2WithoutACallbackAnd0AfterCallingIt) {
    // SetUp has already registered the callback, so the slot must be emptied first to see the 2.
    // The same result after the second unregistering shows that the slot really is cleared.
    AProtocolUDiskInfoReqCbReg(nullptr);
    EXPECT_EQ(AProtocolUDiskInfoReqResponse(), 2);
    EXPECT_EQ(g_seen.calls, 0);
    AProtocolUDiskInfoReqCbReg(&OnUDisk);
    EXPECT_EQ(AProtocolUDiskInfoReqResponse(), 0);
    EXPECT_EQ(g_seen.calls, 1);
    AProtocolUDiskInfoReqCbReg(nullptr);
    EXPECT_EQ(AProtocolUDiskInfoReqResponse(), 2);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(Lines().empty());
}

// ---- neighbours that are no messages ----------------------------------------

TEST_F(VehicleRequests, NeighbouringIdentifiersCallNothing) {
    const char *cases[] = {
        R"({"Id":30001,"WifiOpenReq":1,"SoftVer":"x"})", R"({"Id":31001,"WifiOpenReq":1,"SoftVer":"x"})",
        R"({"Id":31000})", R"({"Id":31003,"SoftVer":"x"})", R"({"Id":30102})", R"({"Id":30099})",
    };
    // The return value 1 says nothing about delivery: unknown identifiers give it just as handled
    // messages do. Only the call count and the log can show that no handler ran.
    for (const char *t : cases) EXPECT_EQ(AProtocolParase(t), 1);
    // Proves that the callbacks are registered and counted, so the total of 1 means that none of
    // the six messages reached one.
    EXPECT_EQ(AProtocolUDiskInfoReqResponse(), 0);  // the only call: this one
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
