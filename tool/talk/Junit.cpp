/*
 * Builds the XML report as one string from the outcomes of a run, and probes beforehand whether
 * its path can be written. JunitReport takes the totals from Counts and the class name from
 * JunitClass, and passes names and messages through XmlText before they enter the markup.
 * CheckJunitWritable stands apart: it leaves the file system unchanged and shares nothing with the
 * rest.
 */
#include "talk/Junit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/Error.h"
#include "text/Escape.h"
#include "text/OutputLine.h"

namespace aptool {

namespace {

std::string Time(double s) { return Fixed(s < 0 ? 0.0 : s, 3); }

// The counts' attributes of a testsuite and of the testsuites around it.
std::string Counts(const std::vector<StepOutcome> &outcomes, double seconds) {
    // Each comparison adds 0 or 1. Five outcomes with one failed and two not run give tests 5,
    // failures 1 and skipped 2; the passed ones are what remains.
    long failures = 0, skipped = 0;
    for (const StepOutcome &o : outcomes) {
        failures += o.verdict == StepOutcome::Verdict::Failed;
        skipped += o.verdict == StepOutcome::Verdict::NotRun;
    }
    return "tests=\"" + std::to_string(outcomes.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\" time=\"" + Time(seconds) + "\"";
}

}  // namespace

std::string XmlText(std::string_view text) {
    std::string s;
    AppendMarkup(s, text, Visibility{"\n\t", false, true});
    return s;
}

std::string JunitClass(const std::string &scenario) {
    // the built-in scenario is named "built-in default-scenario.jsonl"
    std::size_t start = scenario.find_last_of("/ ");
    // With no separator the whole text is the name; "built-in default-scenario.jsonl" gives
    // "default-scenario".
    start = start == std::string::npos ? 0 : start + 1;
    std::string name = scenario.substr(start);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is no extension: ".steps" keeps its name and becomes "_steps".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    for (char &c : name)
        if (c == '.' || c == ' ' || c == '\t' || c == '\\' || c == ':') c = '_';
    // A scenario ending in "/" leaves nothing after the cut, hence the fallback.
    return name.empty() ? "scenario" : name;
}

// Reads each outcome's `step`, which must still point to a live step here. The single suite
// carries the same counts as the element around it.
std::string JunitReport(const std::string &suite, const std::vector<StepOutcome> &outcomes, double seconds) {
    const std::string counts = Counts(outcomes, seconds);
    const std::string classname = XmlText(JunitClass(suite));
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<testsuites name=\"aprotocol simulate\" " + counts + ">\n";
    x += "  <testsuite name=\"" + XmlText(suite) + "\" " + counts + ">\n";
    for (const StepOutcome &o : outcomes) {
        // The testcase tag is left open here; each case of the switch below has to close it.
        x += "    <testcase classname=\"" + classname + "\" name=\"" +
             XmlText("line " + std::to_string(o.step->line) + ": " + o.step->name) + "\" time=\"" + Time(o.seconds) +
             "\"";
        const std::string message = XmlText(o.message);
        switch (o.verdict) {
            case StepOutcome::Verdict::Passed: x += "/>\n"; break;
            case StepOutcome::Verdict::NotRun:
                x += ">\n      <skipped message=\"" + message + "\"/>\n    </testcase>\n";
                break;
            case StepOutcome::Verdict::Failed:
                x += ">\n      <failure type=\"failed\" message=\"" + message + "\">" + message +
                     "</failure>\n    </testcase>\n";
                break;
        }
    }
    x += "  </testsuite>\n</testsuites>\n";
    return x;
}

void CheckJunitWritable(const std::string &path) {
    struct stat st {};
    int err = 0;
    // A path that does not exist fails the stat and is judged by its folder, as a regular file is.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // a device or a pipe is written as it is (/dev/stdout); a folder never
        if (S_ISDIR(st.st_mode))
            err = EISDIR;
        else if (::access(path.c_str(), W_OK) != 0)
            err = errno;
    } else {
        // written as a new file beside it, renamed over it
        const std::size_t slash = path.rfind('/');
        // "out.xml" gives ".", "/out.xml" gives "/", and "a/b/out.xml" gives "a/b".
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        // Creating and renaming an entry takes write and search permission on the folder; the old
        // file's own mode plays no part in that.
        if (::access(dir.c_str(), W_OK | X_OK) != 0) err = errno;
    }
    if (err != 0) throw ToolError(kInput, "cannot write " + path + ": " + std::strerror(err));
}

}  // namespace aptool
