// What a member takes as JSON: for an inbound member, the values that arrive
// in its field as they were sent (the library converts the others: 300 in a
// uint8 arrives as 44, "80" in an int as 80); for an outbound one, what its
// builder writes. The schema and the list of members say the same from here.
#ifndef APROTOCOL_TOOL_CONTRACT_TAKES_H
#define APROTOCOL_TOOL_CONTRACT_TAKES_H

#include <cstdint>
#include <string>
#include <vector>

#include "bind/Contract.h"
#include "decode/Outbound.h"

namespace aptool::contract {

// JSON Schema's types, as bits.
enum JsonType : unsigned { kInteger = 1, kNumber = 2, kBoolean = 4, kString = 8, kArray = 16 };

struct Takes {
    unsigned types = 0;  // JsonType bits
    // The numbers it takes: any, whole ones from min to max, or any within
    // -most..most (a float's).
    enum class Bound { None, Whole, Within } bound = Bound::None;
    int64_t min = 0, max = 0;  // Whole
    double most = 0;           // Within
};

Takes InboundTakes(const Member &m);
Takes OutboundTakes(const outbound::Member &m);

// The bytes of a text that a char array keeps: all but its NUL's.
unsigned KeptBytes(const Member &m);

// The type names of `types` ("integer", "boolean"), in that order.
std::vector<const char *> TypeNames(unsigned types);
// For people: "0 to 255", "within ±3.4028234663852886e+38"; empty for no bound.
std::string BoundWords(const Takes &t);

}  // namespace aptool::contract

#endif
