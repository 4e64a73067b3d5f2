// Timings, side by side: every inbound kind through AProtocolParase and
// through json-c's bare parse and release; every builder beside the same text
// made without the library. Times on a shared machine are noisy; the stable
// figures are bench/instructions'.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "AProtocol.h"
#include "Corpus.h"

namespace {

// Each iteration takes the next text of the kind and wraps at the end, so the time reported is an
// average over the kind's texts. `kind` is only pointed to and has to outlive the run, and it
// needs at least one text, since `texts[0]` is read without a check.
void Parse(benchmark::State &state, const bench::InboundKind *kind, int (*parse)(const char *)) {
    std::vector<const char *> texts;
    for (const std::string &t : kind->texts) texts.push_back(t.c_str());
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse(texts[k]));
        if (++k == texts.size()) k = 0;
    }
    // MeanBytes() divides in whole numbers, so the throughput is slightly rounded: texts of 100
    // and 201 bytes count as 150 per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kind->MeanBytes()));
}

// The free() is inside the timed loop, so the library and its floor both pay for releasing the
// text as well as for making it.
void Build(benchmark::State &state, char *(*build)()) {
    for (auto _ : state) {
        char *p = build();
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

// The console output as usual, and at the end one line per kind with both
// times and their ratio.
class SideBySide : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // Aggregates such as the mean over repetitions would overwrite the figure of a real
            // run in the same row, and a failed run has no usable time.
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            // The last slash splits kind from side: "in 30409 AProtocolTBTNotify/library" fills
            // `library` in the row "in 30409 AProtocolTBTNotify". With repetitions, the last one
            // reported stays in the row.
            const std::size_t slash = name.rfind('/');
            Row &row = rows_[name.substr(0, slash)];
            (name.substr(slash + 1) == "library" ? row.library : row.floor) = r.GetAdjustedCPUTime();
            // The map sorts by name, so the order in which kinds first appear is kept apart for
            // the table.
            if (std::find(order_.begin(), order_.end(), name.substr(0, slash)) == order_.end())
                order_.push_back(name.substr(0, slash));
        }
    }

    void Table() const {
        std::printf("\n%-58s %12s %12s %7s\n", "kind", "floor ns", "library ns", "ratio");
        for (const std::string &k : order_) {
            const Row &r = rows_.at(k);
            // A filter on the command line can leave one side unmeasured, still at zero; such a
            // kind gets no line, and the ratio never divides by zero.
            if (r.floor > 0 && r.library > 0)
                std::printf("%-58s %12.1f %12.1f %7.3f\n", k.c_str(), r.floor, r.library, r.library / r.floor);
        }
    }

private:
    struct Row {
        double floor = 0, library = 0;
    };
    std::map<std::string, Row> rows_;
    std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char **argv) {
    bench::PrepareHost();
    // The registered benchmarks keep pointers to these elements, so the vector must not change
    // until the run is over.
    static const std::vector<bench::InboundKind> kinds = bench::LoadInbound(bench::CapturePath());
    if (kinds.size() <= 2) std::fprintf(stderr, "no capture read from %s\n", bench::CapturePath().c_str());
    for (const bench::InboundKind &k : kinds) {
        benchmark::RegisterBenchmark(("in " + k.name + "/floor").c_str(), Parse, &k, bench::FloorParse);
        benchmark::RegisterBenchmark(("in " + k.name + "/library").c_str(), Parse, &k, AProtocolParase);
    }
    for (const bench::OutboundCase &c : bench::OutboundCases()) {
        const std::string name = std::string(c.json ? "json " : "template ") + std::to_string(c.id) + " " + c.builder;
        benchmark::RegisterBenchmark((name + "/floor").c_str(), Build, c.floor);
        benchmark::RegisterBenchmark((name + "/library").c_str(), Build, c.library);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Table();
    benchmark::Shutdown();
    return 0;
}
