#include "talk/Junit.h"


#include <cstdio>

#include "text/Escape.h"
#include "text/OutputLine.h"

namespace aptool {

namespace {

std::string Time(double s) { return Fixed(s < 0 ? 0.0 : s, 3); }

}  // namespace

std::string XmlText(std::string_view text) {
    std::string s;
    AppendMarkup(s, text, Visibility{"\n\t", false, true});
    return s;
}

bool WriteJunit(std::FILE *f, const std::string &suite, const std::vector<StepOutcome> &outcomes, double seconds) {
    long failures = 0;
    for (const StepOutcome &o : outcomes) failures += o.verdict != StepOutcome::Verdict::Passed;
    const std::string name = XmlText(suite);
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<testsuites name=\"aprotocol simulate\" tests=\"" + std::to_string(outcomes.size()) + "\" failures=\"" +
         std::to_string(failures) + "\" errors=\"0\" time=\"" + Time(seconds) + "\">\n";
    x += "  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(outcomes.size()) + "\" failures=\"" +
         std::to_string(failures) + "\" errors=\"0\" skipped=\"0\" time=\"" + Time(seconds) + "\">\n";
    for (const StepOutcome &o : outcomes) {
        x += "    <testcase classname=\"" + name + "\" name=\"" +
             XmlText("line " + std::to_string(o.step->line) + ": " + o.step->name) + "\" time=\"" + Time(o.seconds) +
             "\"";
        if (o.verdict == StepOutcome::Verdict::Passed) {
            x += "/>\n";
            continue;
        }
        const std::string message = XmlText(o.message);
        x += ">\n      <failure type=\"" + std::string(o.verdict == StepOutcome::Verdict::NotRun ? "not run" : "failed") +
             "\" message=\"" + message + "\">" + message + "</failure>\n    </testcase>\n";
    }
    x += "  </testsuite>\n</testsuites>\n";
    return std::fwrite(x.data(), 1, x.size(), f) == x.size() && std::fflush(f) == 0;
}

}  // namespace aptool
