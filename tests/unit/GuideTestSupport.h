// Helpers shared by the route guidance tests.
#ifndef APROTOCOL_GUIDE_TEST_SUPPORT_H
#define APROTOCOL_GUIDE_TEST_SUPPORT_H

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "OutOfMemory.h"
#include "Slots.h"
#include "Support.h"

namespace guidetest {

// Every guidance slot back to empty, so that no test depends on another's
// registrations.
inline void ResetGuideCallbacks() {
    slots::EmptyPlain([](const aprot::catalogue::Inbound &row) { return row.decoder == aprot::catalogue::Decoder::Guide; });
}

// A log fixture that starts and ends with every guidance slot empty.
class GuideTest : public LogTest {
protected:
    void SetUp() override { ResetGuideCallbacks(); }
    void TearDown() override { ResetGuideCallbacks(); }
    // The level and text of line i, or (-1, "") when there is none.
    int Level(std::size_t i) const { return i < log.records.size() ? log.records[i].level : -1; }
    std::string Text(std::size_t i) const { return i < log.records.size() ? log.records[i].text : std::string(); }
};

// A parsed JSON value, released at the end of the scope.
struct Doc {
    json_object *o;
    explicit Doc(const char *t) : o(t ? json_tokener_parse(t) : nullptr) {}
    ~Doc() { json_object_put(o); }
    Doc(const Doc &) = delete;
    Doc &operator=(const Doc &) = delete;
};

}  // namespace guidetest

#endif
