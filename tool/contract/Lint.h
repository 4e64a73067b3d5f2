// lint: what the library did with a captured text that its sender did not
// mean. Each line the text decoder hands on is looked at again: a drop is
// named in decode's words, and an inbound text that reached its handler (or
// was dropped by it) is parsed once more and its members held against the
// library's description of what the message's decoder reads: a member it
// does not read, a value of another JSON type, a number its field cannot
// hold, a text cut to its field, a list that is not one or holds what no
// entry is made of.
#ifndef APROTOCOL_TOOL_CONTRACT_LINT_H
#define APROTOCOL_TOOL_CONTRACT_LINT_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "decode/Decoded.h"

namespace aptool::lint {

// In the order the summary lists them.
enum class Rule {
    UnknownMember,  // a member the message's decoder does not read
    Ignored,        // a member its decoder reads only when another reads as 0, which it does not
    Type,           // a member of another JSON type than its field's
    Range,          // a number its field does not hold as it is
    Cut,            // a text cut short of what was sent
    List,           // a list that is none, an element that is no entry, entries past the limit
    Drop,           // a text that reached nothing
    Out,            // an outbound text its builder does not write
    kCount
};
inline constexpr std::size_t kRules = static_cast<std::size_t>(Rule::kCount);

// The rule's name, as a finding ends with it ("unknown-member"), and whether
// its findings are errors (a text that reached nothing) or warnings.
const char *RuleName(Rule r);
bool IsError(Rule r);

// Findings of one rule in one text beyond these are counted, and named by
// one more finding, "and N more in this text": a text of thousands of
// unknown members gives a few lines.
inline constexpr std::size_t kShownPerRule = 3;

struct Finding {
    Rule rule = Rule::Drop;
    std::optional<std::string> member;  // where: "Speed", "Data[2].Lon", "Data[1]"; none for a drop
    std::string message;                // for people, the application's text in it escaped
    long count = 1;                     // the findings it stands for (more than 1: "and N more")
};

// The findings of one decoded line, in the order of its members, each
// rule's "and N more" last.
std::vector<Finding> Check(const DecodedLine &l);

// The findings' two forms, each a whole line:
//   FILE:LINE: warning: MESSAGE [RULE]
//   {"file":…,"line":…,"id":…,"member":…,"rule":…,"severity":…,"message":…}
// with "id" and "member" null where the finding has none.
std::string TextLine(const DecodedLine &l, const Finding &f);
std::string JsonLine(const DecodedLine &l, const Finding &f);

// What the findings of some captures add up to.
class Counts {
public:
    void Take(const DecodedLine &l, const std::vector<Finding> &found);
    long Findings() const;
    // Handed from a capture's process to the one that sums them (-j).
    std::string Saved() const;
    bool Add(const std::string &saved);
    // "aprotocol: 18 texts read, 3 with findings: 5 findings", then one line
    // per rule that found something.
    std::string Summary() const;

private:
    long texts_ = 0;
    long flagged_ = 0;
    std::array<long, kRules> byRule_{};
};

}  // namespace aptool::lint

#endif
