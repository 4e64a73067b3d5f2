// Registrations made on other threads while messages are handled: every
// message reaches the callback its handler read (the old or the new one) or
// reports the empty slot, never anything else. ThreadSanitizer runs this too
// (ci/tsan.sh), where any unordered access to a slot is a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "AProtocol.h"
#include "HostServices.h"

namespace {

std::atomic<long> g_first{0}, g_second{0}, g_zoomFirst{0}, g_zoomSecond{0};

void First(int) { ++g_first; }
void Second(int) { ++g_second; }
void ZoomFirst(bool, bool, bool) { ++g_zoomFirst; }
void ZoomSecond(bool, bool, bool) { ++g_zoomSecond; }

// Counts the heartbeat's lines from any thread.
class CountingSink : public aphost::LogSink {
public:
    void Write(int, const char *, int, const char *text) override {
        if (std::strstr(text, "HearBeat Ok") != nullptr) ++ok;
        if (std::strstr(text, "HearBeat Failed : Callback Unregister") != nullptr) ++unregistered;
    }
    std::atomic<long> ok{0}, unregistered{0};
};

TEST(Threads, RegistrationsWhileOtherThreadsParseReachOneCallbackOrNone) {
    CountingSink sink;
    aphost::LogSink *previous = aphost::SetLogSink(&sink);
    ASSERT_EQ(AProtocolZoomMapRcvCbReg(&ZoomFirst), 0);

    constexpr int kParsers = 4, kMessages = 4000;
    std::atomic<bool> parsing{true};
    std::vector<std::thread> threads;
    // Registering and unregistering until the parsers are done.
    threads.emplace_back([&] {
        for (long i = 0; parsing; ++i) {
            AProtocolHeartBeatRcvCbReg(i % 3 == 0 ? &First : i % 3 == 1 ? &Second : nullptr);
            (void)AProtocolZoomMapRcvCbReg(i % 2 ? &ZoomFirst : &ZoomSecond);
            (void)AProtocolZoomMapRcvCbReg(nullptr);  // refused: the slot keeps one of the two
        }
    });
    std::vector<std::thread> parsers;
    for (int t = 0; t < kParsers; ++t)
        parsers.emplace_back([] {
            for (int i = 0; i < kMessages; ++i) {
                AProtocolParase(R"({"Id":30900,"HeartBeat":1})");
                AProtocolParase(R"({"Id":30301,"Zoom":1,"Ret":1,"Scale":0})");
                AProtocolParase(R"({"Id":30409,"CurRoadName":"a","NextDis":12})");
            }
        });
    for (std::thread &p : parsers) p.join();
    parsing = false;
    for (std::thread &t : threads) t.join();

    const long messages = long{kParsers} * kMessages;
    EXPECT_EQ(g_first + g_second, sink.ok) << "an Ok line for every callback call";
    EXPECT_EQ(sink.ok + sink.unregistered, messages) << "each heartbeat: its callback or the failure line";
    EXPECT_EQ(g_zoomFirst + g_zoomSecond, messages) << "a NULL-refusing slot is never empty once filled";

    AProtocolHeartBeatRcvCbReg(nullptr);
    aphost::SetLogSink(previous);
}

}  // namespace
