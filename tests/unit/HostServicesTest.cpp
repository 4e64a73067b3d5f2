// The host services layer: bounded copy, base64, the log sink, and the
// library binding them at load time.
#include <dlfcn.h>

#include <cstring>

#include "Support.h"

namespace {

TEST(ZtStrlcpy, CopiesAtMostSizeMinusOneBytesAndAlwaysTerminates) {
    struct Case {
        const char *src;
        unsigned size;
        const char *want;  // NULL: dst untouched
    } cases[] = {
        {"abc", 0, nullptr}, {"abc", 1, ""}, {"abc", 3, "ab"}, {"abc", 4, "abc"}, {"abc", 100, "abc"}, {"", 5, ""},
        // The cut falls on a byte, inside a multi-byte character too.
        {"\xe5\x8c\x97\xe4\xba\xac", 3, "\xe5\x8c"},
    };
    for (const Case &c : cases) {
        char dst[8];
        std::memset(dst, '#', sizeof dst);
        ZtStrlcpy(dst, c.src, c.size);
        if (c.want == nullptr) {
            EXPECT_EQ(dst[0], '#');
            continue;
        }
        EXPECT_STREQ(dst, c.want) << "size " << c.size;
        // Nothing written past size.
        for (unsigned i = c.size; i < sizeof dst; ++i) EXPECT_EQ(dst[i], '#') << "byte " << i << " size " << c.size;
    }
}

TEST(ZtStrlcpy, ReadsNoFurtherThanItCopies) {
    // A source without a NUL within size bytes is fine.
    const char src[4] = {'a', 'b', 'c', 'd'};
    char dst[4];
    ZtStrlcpy(dst, src, sizeof dst);
    EXPECT_STREQ(dst, "abc");
}

struct Decoded {
    unsigned char *data = nullptr;
    unsigned int length = 12345;
    std::string bytes() const { return data ? std::string(reinterpret_cast<char *>(data), length) : std::string(); }
    ~Decoded() { std::free(data); }
};

TEST(Base64, DecodesValidTextSizedFromTheTextNotTheStatedSize) {
    struct Case {
        const char *text;
        int stated;
        const char *bytes;
        unsigned len;
    } cases[] = {
        {"aGVsbG8=", 5, "hello", 5},
        {"aGVsbG8=", 1, "hello", 5},          // the message understates
        {"aGVsbG8=", 1000000, "hello", 5},    // or overstates
        {"aGVsbG8", 0, "hello", 5},           // no padding
        {"aGVs\nbG8=\r\n", 0, "hello", 5},    // line breaks
        {"AAEC/w==", 0, "\x00\x01\x02\xff", 4},
    };
    for (const Case &c : cases) {
        Decoded d;
        G_base64Decode(c.text, c.stated, &d.data, &d.length);
        ASSERT_NE(d.data, nullptr) << c.text;
        EXPECT_EQ(d.length, c.len);
        EXPECT_EQ(d.bytes(), std::string(c.bytes, c.len));
    }
}

TEST(Base64, MalformedOrEmptyTextGivesNullAndZero) {
    const char *bad[] = {"", "!!!!", "aGVsbG8=x", "aGVsbG8==", "a", "aGVs bG8=%", "====",};
    for (const char *t : bad) {
        Decoded d;
        G_base64Decode(t, 8, &d.data, &d.length);
        EXPECT_EQ(d.data, nullptr) << t;
        EXPECT_EQ(d.length, 0u) << t;
    }
    Decoded n;
    G_base64Decode(nullptr, 4, &n.data, &n.length);
    EXPECT_EQ(n.data, nullptr);
    EXPECT_EQ(n.length, 0u);
}

TEST(LogSink, FormatsInTheCLocaleAndSkipsLinesBelowTheMinimum) {
    aphost::RecordingSink rec;
    VELALogDetail(1, "f.cpp", 7, "a(%d) b(%s) c(%f)", -3, "x", 0.5);
    ASSERT_EQ(rec.records.size(), 1u);
    EXPECT_EQ(rec.records[0].level, 1);
    EXPECT_EQ(rec.records[0].file, "f.cpp");
    EXPECT_EQ(rec.records[0].line, 7);
    EXPECT_EQ(rec.records[0].text, "a(-3) b(x) c(0.500000)");
    // Long lines are not cut.
    const std::string big(2000, 'y');
    VELALogDetail(8, "f.cpp", 8, "%s", big.c_str());
    EXPECT_EQ(rec.records.back().text, big);
    aphost::SetLogSink(&rec, 8);
    VELALogDetail(4, "f.cpp", 9, "quiet");
    EXPECT_EQ(rec.records.size(), 2u);
}

// A head unit runs localized: the log's %f keeps its point whatever the
// process's LC_NUMERIC, in the sink and in a handler's line alike.
TEST(LogSink, KeepsThePointUnderACommaLocale) {
    aphost::RecordingSink rec;
    {
        CommaLocale comma;
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma installed";
        VELALogDetail(1, "f.cpp", 1, "c(%f)", 0.5);
        AProtocolSpeedRcvReg([](float) {});
        AProtocolSpeedRcv(12.5f);
        AProtocolSpeedRcvReg(nullptr);
    }
    ASSERT_EQ(rec.records.size(), 2u);
    EXPECT_EQ(rec.records[0].text, "c(0.500000)");
    EXPECT_EQ(rec.records[1].text, "Vela Rcv Speed Ok : 12.500000");
}

TEST(LoadBinding, TheLibraryExportsItsFunctionsAndFindsTheHostServicesInThisProcess) {
    void *lib = dlopen(APROTOCOL_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << "the test binary should already have the library loaded: " << dlerror();
    using Build = char *(*)();
    using Single = char *(*)(int);
    auto gpsTime = reinterpret_cast<Build>(dlsym(lib, "AProtocolGpsTimeReq"));
    auto single = reinterpret_cast<Single>(dlsym(lib, "_Z20AProtocolSingleQueryi"));
    ASSERT_NE(gpsTime, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(dlsym(lib, "AProtocolSingleQuery"), nullptr) << "the single query must keep its mangled name";
    char *t = gpsTime();
    EXPECT_STREQ(t, R"({"Id":40104})");
    std::free(t);
    t = single(-1);
    EXPECT_STREQ(t, R"({"Id":-1})");
    std::free(t);
    // The three services resolve to this executable's definitions.
    for (const char *s : {"VELALogDetail", "G_base64Decode", "ZtStrlcpy"}) {
        void *found = dlsym(RTLD_DEFAULT, s);
        EXPECT_NE(found, nullptr) << s;
    }
    // And the library calls them: its failure line reaches this process's sink.
    {
        aphost::RecordingSink rec;
        AProtocolSpeedRcvReg(nullptr);
        AProtocolSpeedRcv(1.0f);
        ASSERT_EQ(rec.records.size(), 1u);
        EXPECT_EQ(rec.records[0].text, "Vela Rcv Speed Failed : Callback Unregister");
    }
    dlclose(lib);
}

}  // namespace
