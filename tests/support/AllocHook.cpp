/*
 * Replaces the C allocation functions of the test binary with wrappers that hand the work to glibc
 * and, while recording is on, keep each block's address and requested size in a fixed
 * open-addressing table. The allocating wrappers consult the failure countdown first, then
 * allocate, then enter the block; free and realloc take the old block out before glibc gets it.
 * Start wipes the table and the counters, so FailNth has to come after it. Under a sanitizer only
 * stubs are built.
 */
#include "AllocHook.h"
#include "LibcAllocator.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifndef APROTOCOL_SANITIZED

namespace {

constexpr std::size_t kSlots = 1 << 16;
struct Slot {
    const void *p;
    std::size_t size;
};
// Static storage, because Remember runs inside malloc: a container that allocates would call back
// into the hooks.
Slot g_table[kSlots];
bool g_recording = false;
long g_live = 0;
long g_failCountdown = 0;
long g_failures = 0;

std::size_t Hash(const void *p) { return (reinterpret_cast<std::uintptr_t>(p) >> 4) * 2654435761u & (kSlots - 1); }

void Remember(const void *p, std::size_t size) {
    std::size_t h = Hash(p);
    for (std::size_t i = 0; i < kSlots; ++i, h = (h + 1) & (kSlots - 1)) {
        if (g_table[h].p == nullptr || g_table[h].p == p) {
            g_table[h] = Slot{p, size};
            ++g_live;
            return;
        }
    }
    // A full table would undercount what stays allocated and hide a leak.
    static const char kFull[] = "allochook: table of live blocks full\n";
    (void)!write(2, kFull, sizeof kFull - 1);
    std::abort();
}

void Forget(const void *p) {
    std::size_t h = Hash(p);
    for (std::size_t i = 0; i < kSlots; ++i, h = (h + 1) & (kSlots - 1)) {
        if (g_table[h].p == p) {
            // Backward-shift deletion keeps the probe chains intact.
            std::size_t hole = h;
            for (std::size_t j = (h + 1) & (kSlots - 1); g_table[j].p; j = (j + 1) & (kSlots - 1)) {
                const std::size_t home = Hash(g_table[j].p);
                // An entry may stay only if its home lies behind the hole and not past j, wrapping
                // included. With hole 5 and j 7, home 6 stays, as its probe never crosses 5; home
                // 4 or 5 moves into the hole, or a lookup would stop there.
                const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
                if (!between) {
                    g_table[hole] = g_table[j];
                    hole = j;
                }
            }
            g_table[hole] = Slot{nullptr, 0};
            --g_live;
            return;
        }
        // A block from before Start ends here, at an empty slot, and leaves g_live alone.
        if (g_table[h].p == nullptr) return;
    }
}

bool ShouldFail() {
    if (g_failCountdown <= 0) return false;
    // Reaching 0 also switches the countdown off, so one FailNth injects one failure.
    if (--g_failCountdown == 0) {
        ++g_failures;
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

void *malloc(std::size_t n) {
    if (ShouldFail()) return nullptr;
    void *p = __libc_malloc(n);
    if (p && g_recording) Remember(p, n);
    return p;
}

void *calloc(std::size_t a, std::size_t b) {
    if (ShouldFail()) return nullptr;
    void *p = __libc_calloc(a, b);
    if (p && g_recording) Remember(p, a * b);
    return p;
}

void *realloc(void *old, std::size_t n) {
    // For an existing block, size 0 makes glibc free it, so such a call does not use up the
    // countdown.
    if (n != 0 && ShouldFail()) return nullptr;
    if (old && g_recording) Forget(old);
    void *p = __libc_realloc(old, n);
    if (p && g_recording) Remember(p, n);
    return p;
}

void free(void *p) {
    if (p && g_recording) Forget(p);
    __libc_free(p);
}

}  // extern "C"

namespace allochook {

bool Available() { return true; }
void Start() {
    std::memset(g_table, 0, sizeof g_table);
    g_live = 0;
    g_failures = 0;
    g_failCountdown = 0;
    g_recording = true;
}
void Stop() {
    g_recording = false;
    g_failCountdown = 0;
}
std::size_t BlockSize(const void *p) {
    std::size_t h = Hash(p);
    for (std::size_t i = 0; i < kSlots && g_table[h].p; ++i, h = (h + 1) & (kSlots - 1))
        if (g_table[h].p == p) return g_table[h].size;
    return 0;
}
long Live() { return g_live; }
void FailNth(long n) { g_failCountdown = n; }
long Failures() { return g_failures; }

}  // namespace allochook

#else

namespace allochook {
bool Available() { return false; }
void Start() {}
void Stop() {}
std::size_t BlockSize(const void *) { return 0; }
long Live() { return 0; }
void FailNth(long) {}
long Failures() { return 0; }
}  // namespace allochook

#endif
