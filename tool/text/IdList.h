// A list of identifiers and ranges as the filters take it: "30409,30600-30699".
#ifndef APROTOCOL_TOOL_IDLIST_H
#define APROTOCOL_TOOL_IDLIST_H

#include <string>
#include <utility>
#include <vector>

namespace aptool {

// A message identifier as a person writes it: decimal digits only, at most
// INT_MAX; false for anything else.
bool DecimalId(const std::string &s, int *v);

class IdList {
public:
    // Empty: every identifier.
    IdList() = default;
    // Identifiers and LOW-HIGH ranges (LOW <= HIGH) separated by commas;
    // blanks around the parts are allowed. Throws ToolError (usage) naming
    // the part that is none.
    static IdList Parse(const std::string &text);

    bool Empty() const { return ranges_.empty(); }
    bool Contains(int id) const;
    // As given, normalised: "30409,30600-30699".
    std::string Describe() const;

private:
    std::vector<std::pair<int, int>> ranges_;
};

}  // namespace aptool

#endif
