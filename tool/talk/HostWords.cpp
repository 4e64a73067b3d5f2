/*
 * Tests the words of a wait or an expect against the index of the catalogue and draws the
 * completion words from that same index. Value paths are dotted names in which "#" stands for any
 * entry of a list: CheckKey turns a written entry number into "#" before looking it up, and Keys
 * turns "#" into 0 on the way out. Both find their way through Below, which lists the names one
 * level down. A refusal is thrown as a ToolError of kind kInput, and no state is kept between
 * calls.
 */
#include "talk/HostWords.h"

#include <algorithm>
#include <set>

#include "bind/Index.h"
#include "text/Error.h"
#include "text/IdList.h"

namespace aptool::hostwords {

namespace {

constexpr int kMaxId = 99999;  // the largest identifier a wait accepts
// How many names a refusal lists before "..."
constexpr std::size_t kListed = 12;
// A list's entry in a path (Values.h, AddValuePaths).
constexpr const char *kEntry = "#";

// Empty parts are kept, so "a..b" gives "a", "" and "b", and an empty key gives one empty part;
// CheckKey relies on this to refuse stray dots.
std::vector<std::string> Split(const std::string &key) {
    std::vector<std::string> parts;
    for (std::size_t pos = 0;;) {
        const std::size_t dot = std::min(key.find('.', pos), key.size());
        parts.push_back(key.substr(pos, dot - pos));
        if (dot == key.size()) return parts;
        pos = dot + 1;
    }
}

// Judges the form alone: one to nine digits. The entry number is not held against any list's
// length.
bool Number(const std::string &part) {
    return !part.empty() && part.size() <= 9 && part.find_first_not_of("0123456789") == std::string::npos;
}

// The names one level below `prefix` (empty: the top level), in order.
std::vector<std::string> Below(const std::vector<std::string> &paths, const std::string &prefix) {
    std::vector<std::string> names;
    for (const std::string &p : paths) {
        // The dot belongs to the comparison, so "list" does not match "listed.x", and a path equal
        // to the prefix is skipped too: a value with nothing inside it gives an empty result.
        if (!prefix.empty() && p.compare(0, prefix.size() + 1, prefix + ".") != 0) continue;
        const std::string rest = prefix.empty() ? p : p.substr(prefix.size() + 1);
        const std::string name = rest.substr(0, rest.find('.'));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::string Listed(const std::vector<std::string> &names) {
    std::string s;
    for (std::size_t i = 0; i < names.size() && i < kListed; ++i) s += (i ? ", " : "") + names[i];
    if (names.size() > kListed) s += ", ...";
    return s;
}

}  // namespace

int MessageId(const std::string &verb, const std::string &word) {
    int id = 0;
    // `id` is read only once DecimalId has succeeded.
    if (!DecimalId(word, &id) || id <= 0 || id > kMaxId)
        throw ToolError(kInput, verb + ": \"" + word + "\" is not a message identifier");
    // Inbound is asked first, so an identifier known in both directions is accepted.
    if (index::InboundById(id) != nullptr) return id;
    if (index::OutboundById(id) != nullptr)
        throw ToolError(kInput, verb + ": " + word + " is a message the host sends, never one it receives");
    throw ToolError(kInput, verb + ": " + word + " is no message of the catalogue (aprotocol list shows them)");
}

// Goes down one level per part. "list.0.szName" is looked up as "list", then "list.#", then
// "list.#.szName", while `written` keeps the 0 for the messages. A key may stop early, at a value
// that holds others.
void CheckKey(int id, const std::string &key) {
    const std::vector<std::string> &paths = index::ValuePaths(id);
    if (paths.empty()) return;  // nothing is known of it; the expect will say what came
    const std::vector<std::string> parts = Split(key);
    if (std::find(parts.begin(), parts.end(), std::string()) != parts.end())
        throw ToolError(kInput, "expect: \"" + key + "\" has an empty name before or after a dot");
    std::string at;       // the path so far, lists' entries as kEntry
    std::string written;  // the same as written
    for (const std::string &part : parts) {
        const std::vector<std::string> below = Below(paths, at);
        const bool list = below.size() == 1 && below[0] == kEntry;
        // A number becomes "#" only directly below a list; elsewhere it must match a name as it
        // stands.
        const std::string step = list && Number(part) ? kEntry : part;
        // The refusals go from special to general: `at` is empty only for the first part, and the
        // last one can count on `below` having names to list.
        if (std::find(below.begin(), below.end(), step) == below.end()) {
            if (at.empty())
                throw ToolError(kInput, "expect: " + std::to_string(id) + " delivers " + Listed(below) + ", not \"" +
                                            part + "\"");
            if (below.empty())
                throw ToolError(kInput, "expect: " + written + " of " + std::to_string(id) +
                                            " holds nothing inside it, so not \"" + part + "\"");
            if (list)
                throw ToolError(kInput, "expect: " + written + " of " + std::to_string(id) +
                                            " is a list: an entry's number comes after it, not \"" + part + "\"");
            throw ToolError(kInput, "expect: " + written + " of " + std::to_string(id) + " holds " + Listed(below) +
                                        ", not \"" + part + "\"");
        }
        at += (at.empty() ? "" : ".") + step;
        written += (written.empty() ? "" : ".") + part;
    }
}

std::vector<std::string> Identifiers() {
    // The set drops repeats and sorts by number, so 9 comes before 10, which sorted strings would
    // reverse.
    std::set<int> ids;
    for (const index::In &m : index::Inbound())
        if (m.row->id != 0) ids.insert(m.row->id);
    std::vector<std::string> words;
    for (int id : ids) words.push_back(std::to_string(id));
    return words;
}

std::vector<std::string> Keys(int id) {
    const std::vector<std::string> &paths = index::ValuePaths(id);
    std::vector<std::string> keys;
    for (const std::string &p : paths) {
        // a value with values inside it is offered by what it holds
        if (!Below(paths, p).empty()) continue;
        std::string k;
        // "list.#.szName" is offered as "list.0.szName=", a form CheckKey takes once the "=" is
        // off.
        for (const std::string &part : Split(p)) k += (k.empty() ? "" : ".") + (part == kEntry ? "0" : part);
        keys.push_back(k + "=");
    }
    return keys;
}

}  // namespace aptool::hostwords
