// Capture fuzzer: every input is one line of a capture. The record parser
// reads it; a timed out record's text goes through the outbound check; the
// line is also read as an identifier list. Besides the sanitizers, the
// harness checks what they promise: a record's parts lie inside the line and
// what the recorder writes reads back the same, a text the check passes
// holds only members its builder writes, and a list describes itself back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/Capture.h"
#include "text/Error.h"
#include "text/IdList.h"
#include "decode/Outbound.h"
#include "Touch.h"

namespace {

namespace cap = aptool::capture;
namespace ob = aptool::outbound;

void CheckRecord(std::string_view line, const cap::Line &l) {
    const auto inside = [&](std::string_view part) {
        return part.empty() || (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
    };
    switch (l.kind) {
        case cap::Line::Kind::Skip: break;
        case cap::Line::Kind::Malformed:
            if (l.why.empty() || l.why.size() > 300) fz::Fault("a malformed record without a short reason");
            break;
        case cap::Line::Kind::Untimed:
            if (!inside(l.text) || l.text.empty()) fz::Fault("an untimed text outside its line");
            break;
        case cap::Line::Kind::Timed: {
            if (!inside(l.text) || !inside(l.clock) || l.text.empty()) fz::Fault("a record's parts outside its line");
            if (!(l.time >= 0) || !std::isfinite(l.time)) fz::Fault("a record's time is not a finite non-negative number");
            // what a recorder writes of it (a time a clock can give, a text
            // of one line) reads back as the same record
            if (l.time > 1e15 || l.text.find('\n') != std::string_view::npos || l.text.back() == '\r') break;
            const std::string again = cap::Format(l.time, l.dir, l.text);
            const cap::Line r = cap::Parse(std::string_view(again).substr(0, again.size() - 1));
            if (r.kind != cap::Line::Kind::Timed || r.dir != l.dir || r.text != l.text)
                fz::Fault("a record written again does not read back");
            break;
        }
    }
}

void CheckOut(std::string_view text) {
    const std::string copy(text);  // NUL-terminated, as the check wants it
    json_object *root = nullptr;
    const ob::Verdict v = ob::CheckText(copy.c_str(), copy.size(), &root);
    if (v.ok) {
        if (v.message == nullptr || v.message->id != v.id || root == nullptr) fz::Fault("a pass without its message");
        json_object_object_foreach(root, key, val) {
            (void)val;
            if (std::strcmp(key, "Id") != 0 && v.message->Find(key) == nullptr)
                fz::Fault("a pass with a member its builder does not write");
        }
        for (const ob::Member &m : v.message->members)
            if (m.always && !json_object_object_get_ex(root, m.name.c_str(), nullptr))
                fz::Fault("a pass without a member its builder always writes");
    } else {
        if (v.why.empty() || v.reason == aptool::Reason::kCount) fz::Fault("a drop without its reason");
        if (v.why.size() > 2000) fz::Fault("a reason longer than a few differences");
    }
    json_object_put(root);
}

void CheckList(const std::string &line) {
    try {
        const aptool::IdList l = aptool::IdList::Parse(line);
        const std::string d = l.Describe();
        if (aptool::IdList::Parse(d).Describe() != d) fz::Fault("an identifier list does not describe itself back");
    } catch (const aptool::ToolError &e) {
        if (e.code() != aptool::kUsage) fz::Fault("a bad identifier list is not a usage error");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    (void)ob::All();  // learnt once, before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string line(reinterpret_cast<const char *>(data), size);
    const cap::Line l = cap::Parse(line);
    CheckRecord(line, l);
    if (l.kind == cap::Line::Kind::Timed && l.dir == cap::Dir::Out) CheckOut(l.text);
    if (size < 256) CheckList(line);
    return 0;
}
