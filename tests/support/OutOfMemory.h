// Out-of-memory runs shared by the tests: sinks that allocate nothing, and
// the loop that fails each allocation of a message's decoding in turn.
#ifndef APROTOCOL_TEST_OUTOFMEMORY_H
#define APROTOCOL_TEST_OUTOFMEMORY_H

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AProtocol.h"
#include "AllocHook.h"
#include "HostServices.h"

namespace oomtest {

// Keeps the last line of `minLevel` and up without allocating anything, for
// runs in which any allocation may fail.
class QuietSink : public aphost::LogSink {
public:
    explicit QuietSink(int minLevel) : previousLevel_(aphost::LogMinLevel()) {
        previous_ = aphost::SetLogSink(this, minLevel);
    }
    ~QuietSink() override { aphost::SetLogSink(previous_, previousLevel_); }
    void Write(int level, const char *, int, const char *text) override {
        ++lines;
        lastLevel = level;
        std::snprintf(last, sizeof last, "%s", text);
    }
    int lines = 0;
    int lastLevel = 0;
    char last[256] = {};

private:
    aphost::LogSink *previous_;
    int previousLevel_;
};

// How many allocations `f` makes, told by the failure countdown: after `f`,
// count the allocations still needed to reach the failure.
template <class F>
long AllocationsOf(F &&f) {
    if (!allochook::Available()) return -1;
    constexpr long kBig = 1L << 20;
    void *(*volatile alloc)(std::size_t) = std::malloc;  // not elided
    allochook::Start();
    allochook::FailNth(kBig);
    f();
    long more = 0;
    while (allochook::Failures() == 0 && more < kBig) {
        std::free(alloc(1));
        ++more;
    }
    allochook::Stop();
    return kBig - more;
}

// Fails each allocation after json-c's parse of `msg` in turn, until one run
// allocates without a failure. Every run must leave nothing allocated and let
// no exception out; a run whose failure hit a copy must drop the message with
// the level-8 `dropLine` and no callback; a delivered record must be whole.
// `calls` and `whole` are what the test's callback records, `reset` clears
// them before each run.
template <class Reset>
void ExpectCopyFailuresDropTheMessage(const std::string &msg, const char *dropLine, const int &calls,
                                      const bool &whole, Reset &&reset) {
    // json-c's parse comes first and is not ours to fail: start behind it.
    const long parse = AllocationsOf([&] { json_object_put(json_tokener_parse(msg.c_str())); });
    ASSERT_GT(parse, 0);
    int dropped = 0;
    bool delivered = false;
    for (long n = parse + 1; n < parse + 1000 && !delivered; ++n) {
        QuietSink sink(8);  // the Ok lines are not even formatted
        reset();
        bool threw = false;
        allochook::Start();
        allochook::FailNth(n);
        try {
            AProtocolParase(msg.c_str());
        } catch (...) {
            threw = true;
        }
        const bool injected = allochook::Failures() > 0;
        const long live = allochook::Live();
        allochook::Stop();
        EXPECT_FALSE(threw) << "allocation " << n;
        EXPECT_EQ(live, 0) << "allocation " << n << " failed and something stayed allocated";
        EXPECT_LE(calls, 1);
        if (calls == 1) {
            EXPECT_TRUE(whole) << "allocation " << n << ": a partial record reached the callback";
        }
        if (sink.lines > 0) {
            EXPECT_EQ(sink.lastLevel, 8);
            EXPECT_STREQ(sink.last, dropLine);
            EXPECT_EQ(calls, 0);
            ++dropped;
        }
        delivered = !injected;
        if (delivered) {
            EXPECT_EQ(calls, 1);
        }
    }
    EXPECT_TRUE(delivered);
    EXPECT_GT(dropped, 0) << "no run failed inside a copy";
}

// Makes the allocation right after the first log line fail (the handler's
// copy of a list for its callback, say), and keeps the last line without
// allocating.
class FailAfterFirstLine : public aphost::LogSink {
public:
    FailAfterFirstLine() : previousLevel_(aphost::LogMinLevel()) { previous_ = aphost::SetLogSink(this, 0); }
    ~FailAfterFirstLine() override { aphost::SetLogSink(previous_, previousLevel_); }
    void Write(int, const char *, int, const char *text) override {
        if (!armed_) allochook::FailNth(1);
        armed_ = true;
        std::snprintf(last, sizeof last, "%s", text);
    }
    char last[256] = {};

private:
    bool armed_ = false;
    aphost::LogSink *previous_;
    int previousLevel_;
};

// Parses `msg` with the allocation right after the first log line failing
// (the handler's copy of a list for its callback): the message must be
// dropped with the level-8 `dropLine`, nothing left allocated; the test's
// callback counts into `calls`, which must stay 0.
inline void ExpectCallbackCopyFailureDropsTheMessage(const std::string &msg, const char *dropLine,
                                                     const int &calls) {
    const int before = calls;
    {
        FailAfterFirstLine sink;
        allochook::Start();
        EXPECT_EQ(AProtocolParase(msg.c_str()), 1);
        EXPECT_EQ(allochook::Failures(), 1) << msg;
        EXPECT_EQ(allochook::Live(), 0) << msg;
        allochook::Stop();
        EXPECT_STREQ(sink.last, dropLine);
    }
    EXPECT_EQ(calls, before) << "delivered after all: " << msg;
}

}  // namespace oomtest

#endif
