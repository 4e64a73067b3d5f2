// The driver behind bench/instructions.
//
//   aprotocol_count instructions N   run under callgrind: every job below, N
//                                    calls each, one dump per job
//   aprotocol_allocs allocations N   allocations per call of every job
//   aprotocol_allocs check           the smoke run of the test suite
//
// A job is N calls of one side of one kind: the library, its floor, or an
// empty function (the loop's own cost, which the script subtracts). All jobs
// go through bench_measured, so callgrind collects exactly that function
// (--toggle-collect) and dumps once per job (--dump-after); the order of the
// dumps is the order of the plan this program prints.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AProtocol.h"
#include "Corpus.h"
#include "HostServices.h"
#if APROTOCOL_COUNT_ALLOCS
#include "CountingAlloc.h"
#endif

namespace {

struct Job {
    const char *const *texts;
    std::size_t count;
    int (*parse)(const char *);
    char *(*build)();
    long calls;
};

__attribute__((noinline)) int EmptyParse(const char *text) {
    asm volatile("" : : "r"(text) : "memory");
    return 1;
}
__attribute__((noinline)) char *EmptyBuild() {
    asm volatile("" : : : "memory");
    return nullptr;
}

}  // namespace

extern "C" __attribute__((noinline)) void bench_measured(const Job *job) {
    std::size_t k = 0;
    for (long i = 0; i < job->calls; ++i) {
        if (job->parse) {
            job->parse(job->texts[k]);
            if (++k == job->count) k = 0;
        } else if (char *p = job->build()) {
            std::free(p);
        }
    }
}

namespace {

struct Planned {
    std::string side, name, mode;
    Job job;
};

std::vector<Planned> Plan(const std::vector<bench::InboundKind> &kinds,
                          std::vector<std::vector<const char *>> &texts, long calls) {
    std::vector<Planned> plan;
    texts.clear();
    for (const bench::InboundKind &k : kinds) {
        texts.emplace_back();
        for (const std::string &t : k.texts) texts.back().push_back(t.c_str());
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const char *const *t = texts[i].data();
        const std::size_t n = texts[i].size();
        plan.push_back({"in", kinds[i].name, "library", Job{t, n, AProtocolParase, nullptr, calls}});
        plan.push_back({"in", kinds[i].name, "floor", Job{t, n, bench::FloorParse, nullptr, calls}});
        plan.push_back({"in", kinds[i].name, "empty", Job{t, n, EmptyParse, nullptr, calls}});
    }
    for (const bench::OutboundCase &c : bench::OutboundCases()) {
        const std::string name = std::to_string(c.id) + " " + c.builder;
        const std::string side = c.json ? "json" : "template";
        plan.push_back({side, name, "library", Job{nullptr, 0, nullptr, c.library, calls}});
        plan.push_back({side, name, "floor", Job{nullptr, 0, nullptr, c.floor, calls}});
        plan.push_back({side, name, "empty", Job{nullptr, 0, nullptr, EmptyBuild, calls}});
    }
    return plan;
}

// Every kind once on every side before anything is measured, so first-call
// work (json-c's and the C library's lazy set-up) stays out of the figures.
void WarmUp(const std::vector<Planned> &plan) {
    for (const Planned &p : plan) {
        if (p.job.parse) {
            for (std::size_t i = 0; i < p.job.count; ++i) p.job.parse(p.job.texts[i]);
        } else if (char *t = p.job.build()) {
            std::free(t);
        }
    }
}

#if !APROTOCOL_COUNT_ALLOCS

int Instructions(long calls, const std::vector<bench::InboundKind> &kinds) {
    std::vector<std::vector<const char *>> texts;
    const std::vector<Planned> plan = Plan(kinds, texts, calls);
    WarmUp(plan);
    for (const Planned &p : plan) bench_measured(&p.job);
    // The plan goes out after the measured calls, so that printing it never
    // falls inside a job.
    for (const Planned &p : plan)
        std::printf("%s\t%s\t%s\t%ld\n", p.side.c_str(), p.name.c_str(), p.mode.c_str(), p.job.calls);
    return 0;
}

#else

int Allocations(long calls, const std::vector<bench::InboundKind> &kinds) {
    std::vector<std::vector<const char *>> texts;
    const std::vector<Planned> plan = Plan(kinds, texts, calls);
    WarmUp(plan);
    for (const Planned &p : plan) {
        bench::alloc::Start();
        bench_measured(&p.job);
        const bench::alloc::Counts c = bench::alloc::Stop();
        std::printf("%s\t%s\t%s\t%ld\t%ld\t%ld\n", p.side.c_str(), p.name.c_str(), p.mode.c_str(), p.job.calls, c.c,
                    c.cxx);
    }
    return 0;
}

// The smoke run: what the figures rest on holds.
int Check(const std::vector<bench::InboundKind> &kinds) {
    int faults = 0;
    if (kinds.size() <= 2) {
        std::fprintf(stderr, "no capture read from %s\n", bench::CapturePath().c_str());
        ++faults;
    }
    {
        // Every message reaches its callback, once: a kind whose callback
        // the benchmarks left out would be measured on its failure path.
        // Kinds without a handler reach none.
        aphost::RecordingSink log;
        for (const bench::InboundKind &k : kinds) {
            const long want = k.name.find("(no handler)") == std::string::npos ? 1 : 0;
            for (const std::string &t : k.texts) {
                log.Clear();
                const long before = bench::Deliveries();
                AProtocolParase(t.c_str());
                const long got = bench::Deliveries() - before;
                if (got != want) {
                    std::fprintf(stderr, "%s: %ld callback calls, not %ld: %s\n", k.name.c_str(), got, want,
                                 log.records.empty() ? t.c_str() : log.records.back().text.c_str());
                    ++faults;
                    break;
                }
            }
        }
    }
    // Every floor builds the very text of its builder.
    for (const bench::OutboundCase &c : bench::OutboundCases()) {
        char *a = c.library();
        char *b = c.floor();
        if (a == nullptr || b == nullptr || std::strcmp(a, b) != 0) {
            std::fprintf(stderr, "%d %s: builder and floor differ:\n  %s\n  %s\n", c.id, c.builder, a ? a : "(null)",
                         b ? b : "(null)");
            ++faults;
        }
        std::free(a);
        std::free(b);
    }
    std::printf("%zu inbound kinds, %zu builders: %s\n", kinds.size(), bench::OutboundCases().size(),
                faults ? "FAILED" : "ok");
    return faults ? 1 : 0;
}

#endif

int Usage() {
    std::fprintf(stderr,
#if APROTOCOL_COUNT_ALLOCS
                 "usage: aprotocol_allocs allocations CALLS | check\n"
#else
                 "usage: aprotocol_count instructions CALLS   (under valgrind --tool=callgrind)\n"
#endif
    );
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return Usage();
    bench::PrepareHost();
    const std::vector<bench::InboundKind> kinds = bench::LoadInbound(bench::CapturePath());
    const std::string mode = argv[1];
    const long calls = argc > 2 ? std::atol(argv[2]) : 0;
#if APROTOCOL_COUNT_ALLOCS
    if (mode == "check") return Check(kinds);
    if (mode == "allocations" && calls > 0) return Allocations(calls, kinds);
#else
    if (mode == "instructions" && calls > 0) return Instructions(calls, kinds);
#endif
    return Usage();
}
