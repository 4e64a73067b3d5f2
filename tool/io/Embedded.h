// Files built into the tool, so that `aprotocol simulate` runs its default
// scenario from any directory: examples/default-scenario.jsonl and the
// capture it streams, examples/drive.jsonl; and the report page's script and
// style, report/report.js and report/report.css.
#ifndef APROTOCOL_TOOL_EMBEDDED_H
#define APROTOCOL_TOOL_EMBEDDED_H

#include <cstddef>
#include <cstring>
#include <string_view>

namespace aptool {

struct EmbeddedFile {
    const char *name;  // the file name alone
    const char *data;  // its bytes (followed by a NUL that is not counted)
    std::size_t size;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedCount;

inline const EmbeddedFile *FindEmbedded(std::string_view name) {
    for (std::size_t i = 0; i < kEmbeddedCount; ++i)
        if (name == kEmbeddedFiles[i].name) return &kEmbeddedFiles[i];
    return nullptr;
}

}  // namespace aptool

#endif
