/*
 * Counts what becomes of the lines decode reads and prints the totals on stderr. The constructor
 * gives each handler and builder name one slot, and the deliveries of a name are counted at that
 * slot. Each walks the counters in one fixed order; Saved writes them in it and Add reads them
 * back in it, so counts can pass from one Tally to another as text.
 */
#include "decode/Tally.h"

#include <cstdio>
#include <exception>
#include <string>

#include "bind/Index.h"
#include "decode/TextDecoder.h"
#include "text/Colour.h"

namespace aptool {

Tally::Tally() {
    // emplace refuses a name that is already there, so a repeated name keeps its first slot. The
    // map's keys are views of the catalogue's strings, which must outlive the Tally.
    for (const auto *list : {&index::HandlerNames(), &index::BuilderNames()})
        for (const char *n : *list)
            if (slots_.emplace(n, names_.size()).second) names_.push_back(n);
    delivered_.assign(names_.size(), 0);
}

// at throws std::out_of_range for a name that is in neither catalogue list.
std::size_t Tally::SlotOf(std::string_view name) const { return slots_.at(name); }

Tally::Counts Tally::counts() const {
    Counts c;
    c.read = read_;
    c.delivered = deliveredLines_;
    c.filtered = filteredLines_;
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r) c.dropped += c.byReason[r] = dropped_[r];
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (delivered_[i]) c.names.emplace_back(names_[i], delivered_[i]);
    return c;
}

// Every count, in the order Saved writes them; `t` a Tally or a const one.
template <typename T, typename F>
void Tally::Each(T &t, F &&f) {
    // A counter added to the class has to be visited here too, or Saved and Add lose it.
    for (auto *n : {&t.read_, &t.deliveredLines_, &t.filteredLines_}) f(*n);
    for (auto &n : t.filteredBy_) f(n);
    for (auto &n : t.dropped_) f(n);
    for (auto &n : t.delivered_) f(n);
}

std::string Tally::Saved() const {
    std::string s;
    Each(*this, [&s](long n) { s += (s.empty() ? "" : " ") + std::to_string(n); });
    return s;
}

bool Tally::Add(const std::string &saved) {
    std::vector<long> numbers;
    std::size_t at = 0;
    while (at < saved.size()) {
        std::size_t used = 0;
        try {
            numbers.push_back(std::stol(saved.substr(at), &used));
        } catch (const std::exception &) {
            return false;
        }
        at += used;
        while (at < saved.size() && saved[at] == ' ') ++at;
    }
    std::size_t count = 0;
    Each(*this, [&count](long) { ++count; });
    // Checked before anything is added, so a refused line leaves the counts untouched. The line
    // must hold 3 + 4 + 12 numbers, for lines, filters and reasons, and one more for each name.
    if (numbers.size() != count) return false;
    std::size_t i = 0;
    Each(*this, [&numbers, &i](long &n) { n += numbers[i++]; });
    return true;
}

void Tally::Summary(const DecodeFilter &filter) const {
    const Counts c = counts();
    std::string filtered;
    if (filteredLines_ != 0 || !filter.ids.Empty() || !filter.hidden.Empty() || !filter.names.empty() || !filter.in ||
        !filter.out)
        filtered = ", " + std::to_string(filteredLines_) + " filtered out";
    std::fprintf(stderr, "aprotocol: %ld message%s read, %ld delivered, %ld dropped%s\n", c.read, c.read == 1 ? "" : "s",
                 c.delivered, c.dropped, filtered.c_str());
    // A line that reached several callbacks counts once for each here, so these can add up to more
    // than the delivered lines above.
    for (const auto &[name, n] : c.names) std::fprintf(stderr, "  delivered %6ld  %s\n", n, name);
    for (int r = 0; r < static_cast<int>(Reason::kCount); ++r)
        if (c.byReason[r])
            std::fprintf(stderr, "  %s   %6ld  %s\n", Painted(stderr, Paint::Drop, "dropped").c_str(), c.byReason[r],
                         ReasonWords(static_cast<Reason>(r)));
    std::string names;
    for (const std::string &n : filter.names) names += (names.empty() ? "" : ",") + n;
    // In the order of enum Filter, because f indexes both by and filteredBy_.
    const std::string by[kFilters] = {std::string("the other direction (--dir ") + (filter.in ? "in" : "out") + ")",
                                      "identifiers not in --id " + filter.ids.Describe(),
                                      "other handlers and builders than --handler " + names,
                                      "identifiers in --hide " + filter.hidden.Describe()};
    for (int f = 0; f < kFilters; ++f)
        if (filteredBy_[f]) std::fprintf(stderr, "  filtered  %6ld  %s\n", filteredBy_[f], by[f].c_str());
}

}  // namespace aptool
