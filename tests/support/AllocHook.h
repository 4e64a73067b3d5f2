// Allocation hooks for tests: the test binary defines malloc and friends, so
// the library's and json-c's allocations pass through here too. They tell a
// block's requested size, count what is still allocated, and make the n-th
// allocation fail. Not available under sanitizers, which bring their own
// allocator: Available() is false there and tests that need it skip.
#ifndef APROTOCOL_TEST_ALLOCHOOK_H
#define APROTOCOL_TEST_ALLOCHOOK_H

#include <cstddef>

namespace allochook {

bool Available();
// Starts recording sizes and counting live blocks (forgets earlier ones).
void Start();
void Stop();
// Requested size of a block allocated while recording; 0 if unknown.
std::size_t BlockSize(const void *p);
// Blocks allocated while recording and not yet freed.
long Live();
// The n-th allocation from now on (1 = the next one) returns NULL; 0 turns
// failures off. Failures(): how many were injected.
void FailNth(long n);
long Failures();

// RAII: records for one scope.
struct Scope {
    Scope() { Start(); }
    ~Scope() { Stop(); }
};

}  // namespace allochook

#endif
