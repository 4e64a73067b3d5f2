// Hostile texts at the dispatcher: json-c's conversions checked on this
// machine, "Id" in odd forms, texts json-c refuses or reads leniently,
// nesting at and past its depth limit, sizes, duplicate keys. What the
// dispatcher does is what json-c makes of the text: it routes by
// json_object_get_int of "Id" and shows the debug hook exactly the texts that
// are objects with an "Id". Nothing parsed stays allocated.
#include <json-c/json.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "HostileSupport.h"
#include "Support.h"
#include "common/Members.h"

namespace {

using hostile::Value;

TEST(HostileJsonC, ConversionsTheReadersRelyOn) {
    // The table every hostile test builds on, against the json-c at hand and
    // the library's int reader (json_object_get_int, with NaN as 0):
    // json_object_get_int saturates at INT32_MAX / INT32_MIN (doubles, int64
    // and numeric strings alike), truncates doubles toward zero and scans a
    // string's leading number; json_object_get_double takes a string only
    // when all of it is a number; json_object_get_string gives a
    // non-string's JSON text.
    for (const Value &h : hostile::Values()) {
        const std::string text = R"({"a":)" + h.json + "}";
        json_object *root = json_tokener_parse(text.c_str());
        if (h.unparsable) {
            EXPECT_EQ(root, nullptr) << h.name;
            json_object_put(root);
            continue;
        }
        ASSERT_NE(root, nullptr) << h.name;
        json_object *a = nullptr;
        ASSERT_TRUE(json_object_object_get_ex(root, "a", &a)) << h.name;
        if (h.null) {
            EXPECT_EQ(a, nullptr) << h.name;
        } else {
            EXPECT_EQ(aprot::JsonInt(a), h.i) << h.name;
            EXPECT_TRUE(hostile::Same(json_object_get_double(a), h.d))
                << h.name << ": " << json_object_get_double(a) << " vs " << h.d;
            const char *s = json_object_get_string(a);
            ASSERT_NE(s, nullptr) << h.name;
            EXPECT_EQ(std::string(s), h.text) << h.name;
        }
        json_object_put(root);
    }
    // The 64-bit reader keeps what the 32-bit one saturates.
    json_object *big = json_tokener_parse(R"({"a":4294967296})");
    EXPECT_EQ(json_object_get_int64(json_object_object_get(big, "a")), 4294967296LL);
    json_object_put(big);
}

// Counts the heartbeat callback's calls and the hook's.
struct Counts {
    int heartBeats = 0;
    int heartBeat = 0;
    int hooks = 0;
    const char *hooked = nullptr;
};
Counts g_counts;

// Counts log lines without allocating, so that the leak checks count only
// what the library allocates.
class CountingSink : public aphost::LogSink {
public:
    void Write(int, const char *, int, const char *) override { ++lines; }
    int lines = 0;
};

class HostileDispatch : public ::testing::Test {
protected:
    CountingSink sink;
    aphost::LogSink *previous = nullptr;
    int previousLevel = 0;

    bool NothingLogged() const { return sink.lines == 0; }

    void SetUp() override {
        previousLevel = aphost::LogMinLevel();
        previous = aphost::SetLogSink(&sink, 0);
        g_counts = Counts{};
        AProtocolHeartBeatRcvCbReg([](int v) { ++g_counts.heartBeats, g_counts.heartBeat = v; });
        AProtocolDebugCbReg([](const char *t) { ++g_counts.hooks, g_counts.hooked = t; });
    }
    void TearDown() override {
        AProtocolHeartBeatRcvCbReg(nullptr);
        AProtocolDebugCbReg(nullptr);
        aphost::SetLogSink(previous, previousLevel);
    }

    // Dispatches `text`; nothing may stay allocated, and 1 is the result.
    void Dispatch(const std::string &text, const std::string &what) {
        g_counts = Counts{};
        sink.lines = 0;
        allochook::Scope scope;
        EXPECT_EQ(AProtocolParase(text.c_str()), 1) << what;
        if (allochook::Available()) {
            EXPECT_EQ(allochook::Live(), 0) << what << ": left allocated";
        }
    }
};

TEST_F(HostileDispatch, IdInOddFormsRoutesByJsonCsInteger) {
    struct Case {
        const char *id;  // as it stands in {"Id":<id>,"HeartBeat":7}
        bool routed;     // reaches the heartbeat handler (30900)
    } cases[] = {
        {"30900", true},
        {R"("30900")", true},          // a numeric string scans
        {R"("  30900")", true},        // leading blanks too
        {R"("30900abc")", true},       // up to the first non-digit
        {R"("+30900")", true},
        {"30900.99", true},            // truncated toward zero
        {"30900e0", true},
        {"3.09e4", true},
        {"030900", true},              // json-c takes a leading zero
        {R"("3.09e4")", false},        // a string scans as an int: 3
        {R"("0x78B4")", false},        // no hexadecimal: 0
        {"-30900", false},
        {"true", false},               // 1
        {"false", false},
        {R"("")", false},
        {R"({"Id":30900})", false},    // an object gives 0
        {"[30900]", false},
        // Past 32 bits json-c saturates; a wrap to 30900 would be a fault.
        {"4294998196", false},         // 2^32 + 30900
        {"18446744073709582516", false},
        {"-4294936396", false},
        {R"("4294998196")", false},
        {"1e308", false},
        {"-1e308", false},
        {"NaN", false},
        {"Infinity", false},
        {"-0.0", false},
    };
    for (const Case &c : cases) {
        const std::string text = std::string(R"({"Id":)") + c.id + R"(,"HeartBeat":7})";
        Dispatch(text, text);
        EXPECT_EQ(g_counts.heartBeats, c.routed ? 1 : 0) << text;
        if (c.routed) {
            EXPECT_EQ(g_counts.heartBeat, 7) << text;
        }
        // Every object with a non-null "Id" reaches the hook, routed or not.
        EXPECT_EQ(g_counts.hooks, 1) << text;
    }
}

TEST_F(HostileDispatch, IdKeyAndPlacementAreJsonCs) {
    struct Case {
        const char *text;
        int heartBeats;
        int hooks;
    } cases[] = {
        {R"({"HeartBeat":7,"Id":30900})", 1, 1},                  // "Id" last
        {R"({"\u0049d":30900,"HeartBeat":7})", 1, 1},             // an escaped key is the key
        {R"({"Id":30202,"Id":30900,"HeartBeat":7})", 1, 1},       // duplicate: the last one counts
        {R"({"Id":30900,"Id":null,"HeartBeat":7})", 0, 0},        // ... also when it is null
        {R"({"Id":null,"Id":30900,"HeartBeat":7})", 1, 1},
        {R"({"id":30900,"HeartBeat":7})", 0, 0},                  // keys are exact
        {R"({"ID":30900,"HeartBeat":7})", 0, 0},
        {R"({"Id ":30900,"HeartBeat":7})", 0, 0},
        {R"({"I":30900,"d":1,"HeartBeat":7})", 0, 0},
        {R"({"Id\u0000":30900,"HeartBeat":7})", 1, 1},            // json-c's keys are C texts: this is "Id"
        {R"({"Data":{"Id":30900},"HeartBeat":7})", 0, 0},         // only the top level counts
    };
    for (const Case &c : cases) {
        Dispatch(c.text, c.text);
        EXPECT_EQ(g_counts.heartBeats, c.heartBeats) << c.text;
        EXPECT_EQ(g_counts.hooks, c.hooks) << c.text;
    }
}

TEST_F(HostileDispatch, TextsJsonCRefusesAreDroppedAndTheLenientOnesRead) {
    struct Case {
        std::string text;
        bool dispatched;
    } cases[] = {
        // Refused: nothing routed, no hook, nothing logged.
        {R"({"Id":30900,"HeartBeat":7)", false},
        {R"({"Id":30900,"HeartBeat":+7})", false},
        {R"({"Id":30900,"HeartBeat":.5})", false},
        {"\xef\xbb\xbf" R"({"Id":30900,"HeartBeat":7})", false},  // a byte-order mark
        {R"({"Id":30900,"HeartBeat":0x7})", false},
        {"[" R"({"Id":30900,"HeartBeat":7})" "]", false},  // not an object
        {R"("{\"Id\":30900,\"HeartBeat\":7}")", false},
        {"30900", false},
        {"null", false},
        {"", false},
        // json-c reads these; so does the dispatcher.
        {R"(  {"Id":30900,"HeartBeat":7})", true},
        {R"({"Id":30900,"HeartBeat":7} trailing bytes)", true},
        {R"({"Id":30900,"HeartBeat":7}{"Id":30900,"HeartBeat":8})", true},  // the first object only
        {R"({'Id':30900,'HeartBeat':7})", true},
        {R"({"Id":30900,"HeartBeat":7,})", true},
        {R"({"Id":30900,/* note */"HeartBeat":7})", true},
    };
    for (const Case &c : cases) {
        Dispatch(c.text, c.text);
        EXPECT_EQ(g_counts.heartBeats, c.dispatched ? 1 : 0) << c.text;
        EXPECT_EQ(g_counts.heartBeat, c.dispatched ? 7 : 0) << c.text;
        EXPECT_EQ(g_counts.hooks, c.dispatched ? 1 : 0) << c.text;
        if (c.dispatched) {
            EXPECT_EQ(g_counts.hooked, c.text.c_str()) << "the hook must see the host's own text";
        } else {
            EXPECT_TRUE(NothingLogged()) << c.text;
        }
    }
}

TEST_F(HostileDispatch, TheHostsTextEndsAtItsFirstNul) {
    const char text[] = "{\"Id\":30900,\"HeartBeat\":7}\0{\"Id\":30900,\"HeartBeat\":8}";
    Dispatch(std::string(text, sizeof text - 1), "embedded NUL");  // std::string keeps both halves
    EXPECT_EQ(g_counts.heartBeats, 1);
    EXPECT_EQ(g_counts.heartBeat, 7);
}

TEST_F(HostileDispatch, NestingUpToJsonCsDepthIsReadAndPastItTheTextIsDropped) {
    // 32 levels in all: the message object, 30 arrays and a number.
    const std::string ok = R"({"Id":30900,"HeartBeat":7,"Deep":)" + hostile::Nested(30) + "}";
    Dispatch(ok, "30 nested arrays");
    EXPECT_EQ(g_counts.heartBeats, 1);
    EXPECT_EQ(g_counts.hooks, 1);

    const std::string deep = R"({"Id":30900,"HeartBeat":7,"Deep":)" + hostile::Nested(31) + "}";
    Dispatch(deep, "31 nested arrays");
    EXPECT_EQ(g_counts.heartBeats, 0);
    EXPECT_EQ(g_counts.hooks, 0);

    // Far past it, objects and arrays alike: refused without a deep recursion.
    std::string far = R"({"Id":30900,"HeartBeat":7,"Deep":)";
    for (int i = 0; i < 100000; ++i) far += i % 2 ? "[" : R"({"a":)";
    Dispatch(far, "100000 open levels");
    EXPECT_EQ(g_counts.heartBeats, 0);
    EXPECT_EQ(g_counts.hooks, 0);
    EXPECT_TRUE(NothingLogged());
}

TEST_F(HostileDispatch, SizeNeitherStopsNorBreaksAMessage) {
    // A megabyte member beside the ones read, and ten thousand members.
    Dispatch(R"({"Id":30900,"Big":")" + std::string(1 << 20, 'x') + R"(","HeartBeat":7})", "megabyte member");
    EXPECT_EQ(g_counts.heartBeats, 1);
    EXPECT_EQ(g_counts.heartBeat, 7);

    std::string many = R"({"Id":30900)";
    for (int i = 0; i < 10000; ++i) many += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    many += R"(,"HeartBeat":7})";
    Dispatch(many, "ten thousand members");
    EXPECT_EQ(g_counts.heartBeats, 1);
    EXPECT_EQ(g_counts.heartBeat, 7);

    // A megabyte "Id" string and a megabyte key.
    Dispatch(R"({"Id":")" + std::string(1 << 20, '9') + R"(","HeartBeat":7})", "megabyte Id");
    EXPECT_EQ(g_counts.heartBeats, 0);
    EXPECT_EQ(g_counts.hooks, 1);
    Dispatch(R"({")" + std::string(1 << 20, 'I') + R"(":30900,"Id":30900,"HeartBeat":7})", "megabyte key");
    EXPECT_EQ(g_counts.heartBeats, 1);
}

}  // namespace
