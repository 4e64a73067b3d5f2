// Inbound fuzzer: every input is one text handed to AProtocolParase, with a
// callback registered in every slot and the debug hook set. The callbacks
// read every byte they are given (fuzz/Touch.h); the recording log sink
// formats every line at every level and the harness reads each line back.
// AddressSanitizer, UBSan and LeakSanitizer report what goes wrong; the
// harness itself checks what the dispatcher promises: 1 on every path, and
// the hook sees the host's own pointer, once, for exactly the texts that are
// objects with an "Id".
#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "AProtocol.h"
#include "HostServices.h"
#include "Touch.h"
#include "common/Catalogue.h"

namespace {

const char *g_text = nullptr;
int g_hookCalls = 0;

void Hook(const char *text) {
    if (text != g_text) fz::Fault("debug hook got another pointer than the host passed");
    ++g_hookCalls;
    fz::Touch(text);
}

aphost::RecordingSink *g_log = nullptr;

// What the dispatcher must route: a JSON object with a non-null "Id".
bool HasId(const char *text) {
    json_object *root = json_tokener_parse(text);
    json_object *id = nullptr;
    const bool has = root != nullptr && json_object_is_type(root, json_type_object) &&
                     json_object_object_get_ex(root, "Id", &id) && id != nullptr;
    json_object_put(root);
    return has;
}

// A callback in every slot, one per catalogue row.
void RegisterEverything() {
    std::apply([](const auto &...row) { (fz::Register(row.reg), ...); }, aprot::catalogue::kRows);
    AProtocolDebugCbReg(&Hook);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static aphost::RecordingSink log;  // installs itself for every level
    g_log = &log;
    RegisterEverything();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The host hands over NUL-terminated texts; an embedded NUL ends one.
    const std::string text(reinterpret_cast<const char *>(data), size);
    g_text = text.c_str();
    g_hookCalls = 0;
    if (AProtocolParase(g_text) != 1) fz::Fault("AProtocolParase returned something other than 1");
    if (g_hookCalls != (HasId(g_text) ? 1 : 0)) fz::Fault("debug hook called for the wrong texts");
    for (const aphost::LogRecord &r : g_log->records) {
        fz::Touch(r.text);
        fz::Touch(r.file);
        if (r.file.empty() || r.line <= 0) fz::Fault("log line without its call site");
        if (r.level != 1 && r.level != 2 && r.level != 4 && r.level != 8) fz::Fault("log line at an unknown level");
    }
    g_log->Clear();
    g_text = nullptr;
    return 0;
}
