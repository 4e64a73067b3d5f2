// Allocation counters of aprotocol_allocs: the C allocation functions
// (json-c's, and the library's own blocks) and operator new (std::string and
// std::vector) are counted apart.
#ifndef APROTOCOL_BENCH_COUNTINGALLOC_H
#define APROTOCOL_BENCH_COUNTINGALLOC_H

namespace bench::alloc {

struct Counts {
    long c;    // malloc, calloc, realloc
    long cxx;  // operator new
};

void Start();
Counts Stop();

}  // namespace bench::alloc

#endif
