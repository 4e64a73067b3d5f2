#include "text/Suggest.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace aptool {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits from a to b, letter case ignored (optimal string alignment).
std::size_t Distance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

}  // namespace

std::vector<std::string> Closest(std::string_view word, const std::vector<std::string> &known) {
    // a long mistyped text is no word: no hint for it
    if (word.empty() || word.size() > 200) return {};
    // a word of a few letters is near too many: only letter case is forgiven
    const std::size_t allowed = word.size() <= 3 ? 0 : std::max<std::size_t>(1, word.size() / 3);
    std::vector<std::pair<std::size_t, const std::string *>> near;
    for (const std::string &k : known) {
        const std::size_t d = Distance(word, k);
        if (d <= allowed && k != word) near.emplace_back(d, &k);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto &n : near) {
        if (out.size() == 3 || n.first > near.front().first) break;
        if (std::find(out.begin(), out.end(), *n.second) == out.end()) out.push_back(*n.second);
    }
    return out;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string> &known) {
    const std::vector<std::string> c = Closest(word, known);
    if (c.empty()) return {};
    std::string s = " (did you mean ";
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i) s += i + 1 == c.size() ? " or " : ", ";
        s += "\"" + c[i] + "\"";
    }
    return s + "?)";
}

}  // namespace aptool
