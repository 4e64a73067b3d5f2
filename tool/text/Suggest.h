// The closest of some known words to one mistyped, for "did you mean"
// hints after an unknown command, option or name.
#ifndef APROTOCOL_TOOL_TEXT_SUGGEST_H
#define APROTOCOL_TOOL_TEXT_SUGGEST_H

#include <string>
#include <string_view>
#include <vector>

namespace aptool {

// The known words nearest to `word`: the same but for letter case, or
// within a few edits (insertions, deletions, substitutions, swaps of two
// neighbours; about one for every three letters), the nearest first and
// at most three. Empty when none is near.
std::vector<std::string> Closest(std::string_view word, const std::vector<std::string> &known);

// " (did you mean \"decode\"?)", " (did you mean \"a\" or \"b\"?)", or "" when
// no known word is near.
std::string DidYouMean(std::string_view word, const std::vector<std::string> &known);

}  // namespace aptool

#endif
