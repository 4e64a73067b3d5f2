/*
 * Turns clock_gettime readings into seconds as a double.
 */
#include "io/Clock.h"

#include <ctime>

namespace aptool::clock {

namespace {

double Seconds(clockid_t which) {
    timespec ts{};
    clock_gettime(which, &ts);
    // At 1.7e9 seconds doubles lie about 0.24 microseconds apart, so microseconds survive and
    // single nanoseconds do not.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

double Monotonic() { return Seconds(CLOCK_MONOTONIC); }

double Wall() { return Seconds(CLOCK_REALTIME); }

}  // namespace aptool::clock
