/*
 * Turns a comma-separated list into inclusive number pairs and tests identifiers against them.
 * Parse checks each part through DecimalId and the order of its bounds before storing it, so
 * Contains and Describe can rely on lo <= hi. Pairs stay in the order given, neither sorted nor
 * merged.
 */
#include "text/IdList.h"


#include <cerrno>
#include <climits>
#include <cstdlib>

#include "text/Error.h"

namespace aptool {

namespace {

std::string Trim(const std::string &s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

}  // namespace

bool DecimalId(const std::string &s, int *v) {
    // Ten characters hold 2147483647 and keep strtoll far from overflow. Leading zeros count
    // towards them.
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const long long x = std::strtoll(s.c_str(), nullptr, 10);
    if (errno != 0 || x > INT_MAX) return false;
    *v = static_cast<int>(x);
    return true;
}

// An empty text, or a comma with nothing after it, yields an empty part and throws; it does not
// give the list that matches everything.
IdList IdList::Parse(const std::string &text) {
    IdList list;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string part = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Searching from index 1 leaves a leading minus in the part, so -5 is refused as a whole
        // by DecimalId.
        const std::size_t dash = part.find('-', 1);
        int lo = 0, hi = 0;
        bool ok;
        if (dash == std::string::npos) {
            ok = DecimalId(part, &lo);
            hi = lo;
        } else {
            ok = DecimalId(Trim(part.substr(0, dash)), &lo) && DecimalId(Trim(part.substr(dash + 1)), &hi) && lo <= hi;
        }
        if (!ok)
            throw ToolError(kUsage, "\"" + part + "\" in the identifier list \"" + text +
                                        "\" is neither an identifier nor a range LOW-HIGH (e.g. 30409,30600-30699)");
        list.ranges_.emplace_back(lo, hi);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return list;
}

bool IdList::Contains(int id) const {
    for (const auto &[lo, hi] : ranges_)
        if (id >= lo && id <= hi) return true;
    return false;
}

std::string IdList::Describe() const {
    std::string s;
    for (const auto &[lo, hi] : ranges_) {
        if (!s.empty()) s += ",";
        s += std::to_string(lo);
        // A range of one, 5-5, is written as 5.
        if (hi != lo) s += "-" + std::to_string(hi);
    }
    return s;
}

}  // namespace aptool
