// For programs that define malloc and friends themselves (the tests'
// allocation hooks, the benchmarks' counting allocator): glibc's own entry
// points to hand the work to, and whether a sanitizer owns the allocator, in
// which case such programs must leave malloc alone (APROTOCOL_SANITIZED).
#ifndef APROTOCOL_LIBCALLOCATOR_H
#define APROTOCOL_LIBCALLOCATOR_H

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define APROTOCOL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define APROTOCOL_SANITIZED 1
#endif

#ifndef APROTOCOL_SANITIZED
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
}
#endif

#endif
