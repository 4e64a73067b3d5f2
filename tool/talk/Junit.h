// The outcomes of a scenario's steps as a JUnit XML report, the form CI
// servers read: one testsuite for the scenario, one testcase per step with
// its time, a failure (with its message) for each step that failed and a
// skipped for each that never ran, so that the counts are the simulator's.
#ifndef APROTOCOL_TOOL_JUNIT_H
#define APROTOCOL_TOOL_JUNIT_H

#include <string>
#include <string_view>
#include <vector>

#include "talk/Steps.h"

namespace aptool {

// Text for XML content or an attribute value: the five markup characters
// as entities, and what XML 1.0 cannot hold at all (control bytes, bytes
// that are not UTF-8, U+FFFE and U+FFFF) as a visible \xNN.
std::string XmlText(std::string_view s);

// The testcases' classname for a scenario: its file's name without folders
// or extension, with nothing a CI splits on ("checks/drive.v2.jsonl":
// "drive_v2").
std::string JunitClass(const std::string &scenario);

// The whole report; `seconds`: how long the run took.
std::string JunitReport(const std::string &suite, const std::vector<StepOutcome> &outcomes, double seconds);

// Throws ToolError (input) when a report could not be written at `path`
// at the end (its folder does not take a new file), so that it is said
// before the run.
void CheckJunitWritable(const std::string &path);

}  // namespace aptool

#endif
