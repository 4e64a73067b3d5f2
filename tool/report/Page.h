// The report page: one HTML file that shows a capture at a glance, with
// everything it needs inside it (dygraphs, its own script and style) and
// everything from the capture reaching it as escaped data.
#ifndef APROTOCOL_TOOL_REPORT_PAGE_H
#define APROTOCOL_TOOL_REPORT_PAGE_H

#include <string>
#include <vector>

#include "decode/Tally.h"
#include "report/Findings.h"

namespace aptool::report {

// dygraphs' script and style from the folder `dir` where Debian's
// libjs-dygraphs puts them, to be inlined into the page; throws ToolError
// naming the package to install when one cannot be read, and when one would
// close its element.
void ReadDygraphs(const std::string &dir, std::string &js, std::string &css);

// The page of `f`, with decode's counts of the same lines; `files`: the
// captures, for its title.
std::string WritePage(const Findings &f, const Tally::Counts &counts, const std::vector<std::string> &files,
                      const std::string &dygraphsJs, const std::string &dygraphsCss);

}  // namespace aptool::report

#endif
