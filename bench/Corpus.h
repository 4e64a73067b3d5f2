// What the benchmarks measure: the inbound messages by kind, the floors they
// are measured against, and the outbound builders with theirs.
#ifndef APROTOCOL_BENCH_CORPUS_H
#define APROTOCOL_BENCH_CORPUS_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// One inbound kind: every text of that identifier in the capture, in capture
// order, so that a kind is measured over the variety a drive really has.
struct InboundKind {
    int id;
    std::string name;  // "30409 AProtocolTBTNotify"
    std::vector<std::string> texts;
    std::size_t MeanBytes() const;
};

// The capture a drive recorded ($APROTOCOL_CAPTURE, or the tree's
// examples/drive.jsonl).
std::string CapturePath();

// Every inbound kind of the capture (identifiers 30000-31999 of lines that
// are JSON objects), with the kinds of bench/extra.jsonl that the capture
// lacks, by identifier; then two larger ones: a keyword search result of 50
// places and a satellite report of 24 entries. Empty when the capture cannot
// be read.
std::vector<InboundKind> LoadInbound(const std::string &capture);

// The floor of an inbound message: json-c's own parse and release of it.
int FloorParse(const char *text);

// Registers an empty callback for every inbound kind, so that every message
// goes the whole way to its callback; the log sink is removed, so log calls
// return at once.
void PrepareHost();
// How many times the empty callbacks have been called.
long Deliveries();

// One outbound builder, with the same message built without the library:
// malloc + snprintf of the same template and values for a template builder,
// json-c building and serialising the same object for a json-c builder.
struct OutboundCase {
    int id;
    const char *builder;
    bool json;
    char *(*library)();
    char *(*floor)();
};

const std::vector<OutboundCase> &OutboundCases();

}  // namespace bench

#endif
