// The outcomes of a scenario's steps as a JUnit XML report, the form CI
// servers read: one testsuite for the scenario, one testcase per step with
// its time, and a failure (with its message) for each step that failed or
// never ran.
#ifndef APROTOCOL_TOOL_JUNIT_H
#define APROTOCOL_TOOL_JUNIT_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "talk/Steps.h"

namespace aptool {

// Text for XML content or an attribute value: the five markup characters
// as entities, and what XML 1.0 cannot hold at all (control bytes, bytes
// that are not UTF-8, U+FFFE and U+FFFF) as a visible \xNN.
std::string XmlText(std::string_view s);

// The whole report; `seconds`: how long the run took. False when writing
// failed (errno set).
bool WriteJunit(std::FILE *f, const std::string &suite, const std::vector<StepOutcome> &outcomes, double seconds);

}  // namespace aptool

#endif
