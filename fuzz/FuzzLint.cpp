// Lint fuzzer: every input is one line of a capture, decoded as `aprotocol
// lint` decodes it and held against the library's description of its
// message. Besides the sanitizers, the harness checks what lint promises:
// each finding is one line of text with no control byte in it and one JSON
// object with all its keys, and a text of any number of faults gives a few
// findings of each rule.
#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "contract/Lint.h"
#include "decode/Decoded.h"
#include "decode/TextDecoder.h"
#include "text/LogSink.h"
#include "Touch.h"

namespace {

namespace lint = aptool::lint;

void CheckText(const std::string &line) {
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1)
        fz::Fault("a finding that is not one line");
    for (unsigned char ch : line)
        if ((ch < 0x20 && ch != '\n') || ch == 0x7f) fz::Fault("a control byte in a finding");
}

void CheckJson(const std::string &line) {
    json_object *o = json_tokener_parse(line.c_str());
    if (!json_object_is_type(o, json_type_object)) fz::Fault("a finding that is not a JSON object");
    for (const char *key : {"file", "line", "id", "member", "rule", "message"})
        if (!json_object_object_get_ex(o, key, nullptr)) fz::Fault("a finding without one of its keys");
    json_object_put(o);
}

void CheckFindings(const aptool::DecodedLine &l) {
    const std::vector<lint::Finding> found = lint::Check(l);
    std::size_t perRule[lint::kRules] = {};
    for (const lint::Finding &f : found) {
        if (f.message.empty() || f.count < 1) fz::Fault("a finding that says nothing");
        if (++perRule[static_cast<std::size_t>(f.rule)] > lint::kShownPerRule + 1)
            fz::Fault("more findings of one rule than a text shows");
        CheckText(lint::TextLine(l, f));
        CheckJson(lint::JsonLine(l, f));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const aptool::StderrLog quiet(aptool::kNoLibraryLog);
    const std::string line(reinterpret_cast<const char *>(data), size);
    aptool::TextDecoder d(false, false);
    d.SetQuiet();
    d.Listen(CheckFindings);
    d.OneLine(line.c_str(), line.size(), "fuzz.log", 1);
    return 0;
}
