// Shared test helpers: taking builder results apart and watching the log.
#ifndef APROTOCOL_TEST_SUPPORT_H
#define APROTOCOL_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "AProtocol.h"
#include "AllocHook.h"
#include "HostServices.h"

// What a builder returned: the text, the block's size (0 when unknown) and
// whether every byte behind the text up to the block's end is zero.
struct Built {
    bool null = true;
    std::string text;
    std::size_t block = 0;
    bool zerosBehind = true;
};

// Takes ownership of `p` (frees it). Call inside an allochook::Scope to learn
// the block size.
Built TakeBuilt(char *p);

// Runs `build` once with allocation recording on and returns its result.
template <class F>
Built Build(F &&build) {
    allochook::Scope scope;
    return TakeBuilt(build());
}

// Calls `build` with the 1st, 2nd, ... allocation failing until it succeeds;
// each failing run must return NULL and leave nothing allocated. Returns the
// number of allocations the builder made, or -1 when the hooks are
// unavailable (callers skip then).
template <class F>
long ExpectNullOnEveryAllocationFailure(F &&build) {
    if (!allochook::Available()) return -1;
    for (long n = 1; n < 10000; ++n) {
        allochook::Start();
        allochook::FailNth(n);
        char *p = build();
        const bool injected = allochook::Failures() > 0;
        if (!injected) {
            allochook::Stop();
            std::free(p);
            return n - 1;
        }
        EXPECT_EQ(p, nullptr) << "allocation " << n << " failed but the builder returned a text: " << (p ? p : "");
        std::free(p);
        EXPECT_EQ(allochook::Live(), 0) << "allocation " << n << " failed and something stayed allocated";
        allochook::Stop();
    }
    ADD_FAILURE() << "builder never succeeded";
    return -1;
}

// For the scope: LC_NUMERIC set to a locale that writes a decimal comma, as
// a localized head unit runs. active() is false when none is installed.
class CommaLocale {
public:
    CommaLocale() {
        const char *saved = std::setlocale(LC_NUMERIC, nullptr);
        restore_ = saved ? saved : "C";
        for (const char *l : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
            if (std::setlocale(LC_NUMERIC, l)) {
                char probe[16];
                std::snprintf(probe, sizeof probe, "%.1f", 0.5);
                active_ = std::string(probe) == "0,5";
                if (active_) return;
            }
        std::setlocale(LC_NUMERIC, restore_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, restore_.c_str()); }
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;
    bool active() const { return active_; }

private:
    std::string restore_;
    bool active_ = false;
};

// Fails the test for a line whose handler's words reached the log as an
// argument instead of in the format ("Vela Rcv %s ..."), unless the
// catalogue row says the protocol gives its lines so, or whose format does
// not begin the text it made.
void ExpectLiteralFormats(const std::vector<aphost::LogRecord> &records);

// A fixture that records every log line of its test, and checks that each
// came with its literal format; the fixtures built on it empty the callback
// slots they fill.
class LogTest : public ::testing::Test {
protected:
    ~LogTest() override { ExpectLiteralFormats(log.records); }
    aphost::RecordingSink log;
    std::vector<std::string> Lines() const { return log.Texts(); }
    // The one line logged, failing the test when there is not exactly one.
    std::string OnlyLine() const;
    int OnlyLevel() const;
};

#endif
