/*
 * Replaces the program's C allocation functions and operator new with wrappers that count calls
 * between Start and Stop and leave the work to the __libc_ functions. New calls __libc_malloc
 * directly, so a C++ allocation adds to g_cxx alone and not to g_c as well. Frees are passed on
 * uncounted.
 */
#include "CountingAlloc.h"
#include "LibcAllocator.h"

#include <cstddef>
#include <new>

// Sanitizers bring their own allocator: there the counts stay at zero.
#ifndef APROTOCOL_SANITIZED

namespace {
bool g_on = false;
long g_c = 0;
long g_cxx = 0;

void *New(std::size_t n) {
    if (g_on) ++g_cxx;
    // Null has to mean failure here, but malloc(0) may return null too, so a size of 0 asks for 1
    // byte.
    if (void *p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

extern "C" {
void *malloc(std::size_t n) {
    if (g_on) ++g_c;
    return __libc_malloc(n);
}
void *calloc(std::size_t a, std::size_t b) {
    if (g_on) ++g_c;
    return __libc_calloc(a, b);
}
void *realloc(void *p, std::size_t n) {
    if (g_on) ++g_c;
    return __libc_realloc(p, n);
}
void free(void *p) { __libc_free(p); }
}

void *operator new(std::size_t n) { return New(n); }
void *operator new[](std::size_t n) { return New(n); }
void operator delete(void *p) noexcept { __libc_free(p); }
void operator delete[](void *p) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::size_t) noexcept { __libc_free(p); }

#else

namespace {
bool g_on = false;
long g_c = 0;
long g_cxx = 0;
}  // namespace

#endif

namespace bench::alloc {

void Start() {
    g_c = g_cxx = 0;
    g_on = true;
}

Counts Stop() {
    g_on = false;
    return Counts{g_c, g_cxx};
}

}  // namespace bench::alloc
