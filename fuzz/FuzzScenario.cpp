// Scenario fuzzer: every input is the text of a scenario, a line or a few.
// The parser reads it, each file it names being one small timed capture
// (or, for a name starting with "missing", a file that cannot be read). It
// either refuses the text with an input error that names the line, or
// gives a scenario that keeps the parser's promises: every identifier a
// rule answers is an outbound one and finds its rule, a pace is within
// what the options take, every name of a step is one line, and each text a
// rule or a step sends, filled in from a request (the input itself, when
// it is a JSON object), is one line.
#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "io/Replay.h"
#include "talk/Scenario.h"
#include "text/Error.h"
#include "text/Json.h"
#include "Touch.h"

namespace {

using aptool::Scenario;

const char kCapture[] =
    "(1.000000) in {\"Id\":30900,\"HeartBeat\":1}\n"
    "(1.500000) out {\"Id\":40402,\"IsGuide\":1}\n"
    "(2.000000) in {\"Id\":30402,\"Ret\":0}\n";

Scenario::Opened Open(const std::string &file) {
    if (file.compare(0, 7, "missing") == 0) throw aptool::ToolError(aptool::kInput, "cannot read " + file);
    return {"", aptool::replay::Load(file, kCapture)};
}

void CheckTexts(const std::vector<aptool::JsonPtr> &send, json_object *request) {
    for (const std::string &t : Scenario::Texts(send, request))
        if (std::memchr(t.data(), '\n', t.size()) != nullptr) fz::Fault("a text to send holds a newline");
}

void CheckRefusal(const aptool::ToolError &e) {
    const std::string why = e.what();
    const std::string head = "fuzz.jsonl:";
    std::size_t digits = head.size();
    while (digits < why.size() && why[digits] >= '0' && why[digits] <= '9') ++digits;
    if (e.code() != aptool::kInput || why.compare(0, head.size(), head) != 0 || digits == head.size() ||
        why.compare(digits, 2, ": ") != 0)
        fz::Fault("a refusal that is not an input error naming its line");
}

void CheckScenario(const Scenario &sc, json_object *request) {
    for (const aptool::Rule &r : sc.rules()) {
        for (int id : r.ids) {
            if (id < 40000 || id > 40999) fz::Fault("a rule for an identifier that is not outbound");
            const aptool::Rule *found = sc.RuleFor(id);
            if (found == nullptr || found->line > r.line) fz::Fault("a rule's identifier does not find its rule");
        }
        CheckTexts(r.send, request);
    }
    if (const auto &s = sc.stream()) {
        if (!aptool::replay::RateOk(s->rate) || !aptool::replay::SpeedOk(s->speed))
            fz::Fault("a stream's pace beyond what the options take");
    }
    for (const aptool::Step &st : sc.steps()) {
        if (st.name.empty() || st.name.find('\n') != std::string::npos) fz::Fault("a step's name is not one line");
        if (!aptool::replay::SpeedOk(st.speed)) fz::Fault("a replay step's speed beyond what --speed takes");
        if (!(st.within >= 0) || !(st.seconds >= 0)) fz::Fault("a step's time is not a time");
        CheckTexts(st.send, nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::string why;
    const aptool::JsonPtr request = aptool::ParseWhole(text, why);
    json_object *req = json_object_is_type(request.get(), json_type_object) ? request.get() : nullptr;
    try {
        CheckScenario(Scenario::Parse("fuzz.jsonl", text, &Open), req);
    } catch (const aptool::ToolError &e) {
        CheckRefusal(e);
    }
    return 0;
}
