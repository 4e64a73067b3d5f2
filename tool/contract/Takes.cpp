#include "contract/Takes.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace aptool::contract {

Takes InboundTakes(const Member &m) {
    Takes t;
    Range r;
    if (Unchanged(m.kind, &r)) {
        // json-c reads true and false as 1 and 0 for a flag's comparison
        t.types = m.kind == Kind::Flag ? kInteger | kBoolean : kInteger;
        t.bound = Takes::Bound::Whole;
        t.min = r.min;
        t.max = r.max;
    } else if (IsReal(m.kind)) {
        t.types = kNumber;
        // a double beyond a float's range narrows to an infinity
        if (m.kind == Kind::Real32) {
            t.bound = Takes::Bound::Within;
            t.most = std::numeric_limits<float>::max();
        }
    } else if (IsText(m.kind)) {
        t.types = kString;
    } else if (m.kind == Kind::List) {
        t.types = kArray;
    }
    return t;
}

Takes OutboundTakes(const outbound::Member &m) {
    Takes t;
    if (m.Takes(outbound::Type::Text)) t.types |= kString;
    // JSON Schema cannot tell 5 from 5.0, so a member written with decimals
    // is a number of any kind; %d and Int write an int
    if (m.Takes(outbound::Type::Real)) {
        t.types |= kNumber;
    } else if (m.Takes(outbound::Type::Integer)) {
        t.types |= kInteger;
        t.bound = Takes::Bound::Whole;
        t.min = std::numeric_limits<int32_t>::min();
        t.max = std::numeric_limits<int32_t>::max();
    }
    return t;
}

unsigned KeptBytes(const Member &m) { return m.bytes > 0 ? m.bytes - 1 : 0; }

std::vector<const char *> TypeNames(unsigned types) {
    static const std::pair<JsonType, const char *> kNames[] = {
        {kInteger, "integer"}, {kNumber, "number"}, {kBoolean, "boolean"}, {kString, "string"}, {kArray, "array"}};
    std::vector<const char *> v;
    for (const auto &[bit, name] : kNames)
        if (types & bit) v.push_back(name);
    return v;
}

std::string BoundWords(const Takes &t) {
    switch (t.bound) {
        case Takes::Bound::None: return "";
        case Takes::Bound::Whole: return std::to_string(t.min) + " to " + std::to_string(t.max);
        case Takes::Bound::Within: {
            char b[48];
            std::snprintf(b, sizeof b, "within \xC2\xB1%.17g", t.most);
            return b;
        }
    }
    return "";
}

}  // namespace aptool::contract
