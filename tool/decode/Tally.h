// What decode counts as it goes, and the summary it prints at the end: lines
// read, delivered, dropped and filtered out (they add up), deliveries per
// handler and builder, drops per reason, lines per filter that hid them.
#ifndef APROTOCOL_TOOL_DECODE_TALLY_H
#define APROTOCOL_TOOL_DECODE_TALLY_H

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "decode/Reasons.h"

namespace aptool {

struct DecodeFilter;

class Tally {
public:
    // The filters that hide a line, in the summary's order.
    enum Filter { kDirection, kIds, kNames, kHidden, kFilters };

    Tally();

    // The place of a handler's or builder's count, by its catalogue name.
    std::size_t SlotOf(std::string_view name) const;

    void Read() { ++read_; }
    void Delivered(std::size_t slot) { ++delivered_[slot]; }
    void DeliveredLine() { ++deliveredLines_; }
    void Dropped(Reason r) { ++dropped_[static_cast<int>(r)]; }
    void Filtered(int by) {
        ++filteredLines_;
        ++filteredBy_[by];
    }

    // What the summary says.
    struct Counts {
        long read = 0, delivered = 0, dropped = 0, filtered = 0;
        std::vector<std::pair<const char *, long>> names;  // handlers, then builders, in catalogue order
        long byReason[static_cast<int>(Reason::kCount)] = {};
    };
    Counts counts() const;
    // Every count as one line of numbers, and such a line added to these
    // counts: how a process that decoded one capture of several hands its
    // counts to the one that prints the summary of all. False for a line
    // that is not one (nothing is added).
    std::string Saved() const;
    bool Add(const std::string &saved);
    // On stderr; `filter` names what the filters hid.
    void Summary(const DecodeFilter &filter) const;

private:
    template <typename T, typename F>
    static void Each(T &t, F &&f);

    std::vector<const char *> names_;  // handlers, then builders, each once in catalogue order
    std::unordered_map<std::string_view, std::size_t> slots_;
    std::vector<long> delivered_;
    long read_ = 0, deliveredLines_ = 0, filteredLines_ = 0;
    long filteredBy_[kFilters] = {};
    long dropped_[static_cast<int>(Reason::kCount)] = {};
};

}  // namespace aptool

#endif
