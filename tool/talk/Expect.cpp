/*
 * Decides whether the messages a check waits for have come, and words the reason when they have
 * not. One check runs at a time: Begin starts it and tries the backlog, Offer hands it each new
 * message, and End closes it undecided and says what came instead. A message with an identifier
 * that arrives while no check runs waits in the backlog, which is bounded by count and bytes and
 * loses its oldest first. Conditions compare parsed JSON values; the misses and the other
 * identifiers seen meanwhile make up the failure text.
 */
#include "talk/Expect.h"

#include <algorithm>
#include <utility>

#include "text/Escape.h"
#include "text/OutputLine.h"

namespace aptool::expect {

namespace {

// Messages kept for a check that begins after they came: the latest ones,
// at most this many (minutes of a drive at a real link's rates) and this
// many bytes of values.
constexpr std::size_t kMaxBacklog = 16384;
constexpr std::size_t kMaxBacklogBytes = 1024 * 1024;
// Of an expect that fails: the closest messages shown, and the other
// identifiers named, at most.
constexpr std::size_t kMaxMisses = 3;
constexpr std::size_t kMaxOtherIds = 12;
// How much of a value the wording shows.
constexpr std::size_t kShown = 80;

std::string Times(long n) { return n == 1 ? "1 time" : std::to_string(n) + " times"; }

// The part of `root` that `path` names: a member of an object, or an entry
// of an array by its number.
bool At(json_object *root, const std::vector<std::string> &path, json_object **out) {
    if (path.empty()) return false;
    json_object *cur = root;
    for (const std::string &part : path) {
        json_object *next = nullptr;
        if (json_object_is_type(cur, json_type_object)) {
            if (!json_object_object_get_ex(cur, part.c_str(), &next)) return false;
        } else if (json_object_is_type(cur, json_type_array)) {
            // At most nine digits are let through, so std::stoul can neither throw nor overflow.
            // "list.0.szName" goes from the member list to its entry 0 and on to szName there.
            if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
                return false;
            const std::size_t i = std::stoul(part);
            if (i >= json_object_array_length(cur)) return false;
            next = json_object_array_get_idx(cur, i);
        } else {
            return false;
        }
        cur = next;
    }
    *out = cur;
    return true;
}

}  // namespace

Condition Condition::Written(const std::string &key, const std::string &value) {
    Condition c;
    c.key_ = key;
    // "version.szSoftVer" is cut at 7 into "version" and, from 8 on, "szSoftVer". An empty key or
    // a trailing dot also yields an empty part, which clears the path, and At finds nothing for an
    // empty path.
    for (std::size_t pos = 0;;) {
        const std::size_t dot = std::min(key.find('.', pos), key.size());
        c.path_.push_back(key.substr(pos, dot - pos));
        if (c.path_.back().empty()) {  // "a..b" names nothing
            c.path_.clear();
            break;
        }
        if (dot == key.size()) break;
        pos = dot + 1;
    }
    // The value is kept both as JSON and as plain words: ret=0 passes for the number 0 and for the
    // string "0". A value that reads as no JSON can match only a string.
    Whole w = ParseWholeText(value);
    c.json_ = w.Ok();
    c.want_ = std::move(w.value);
    c.words_ = value;
    c.shown_ = Printable(value, kShown);
    return c;
}

Condition Condition::Member(const std::string &name, json_object *value) {
    Condition c;
    c.key_ = name;
    c.path_.push_back(name);
    // json_object_get adds a reference, so the condition holds the value whatever the caller does
    // with its own. words_ stays unset here, which leaves the JSON comparison alone to decide.
    c.want_.reset(json_object_get(value));
    c.json_ = true;
    c.shown_ = Printable(JsonText(value), kShown);
    return c;
}

bool Condition::Equal(json_object *got) const {
    // The length is passed along because a JSON string may hold NUL bytes.
    if (words_ && json_object_is_type(got, json_type_string) &&
        std::string(json_object_get_string(got), static_cast<std::size_t>(json_object_get_string_len(got))) == *words_)
        return true;
    return json_ && JsonEqual(got, want_.get());
}

std::string Condition::Differs(json_object *values) const {
    json_object *got = nullptr;
    // A member that is there as JSON null is found, with a null `got`, and goes on to the
    // comparison; only a path that leads nowhere is "absent".
    if (!At(values, path_, &got)) return key_ + " absent";
    if (Equal(got)) return std::string();
    return key_ + "=" + Printable(JsonText(got), kShown) + " (not " + shown_ + ")";
}

bool Engine::Names(int id) const {
    return std::find(check_->ids.begin(), check_->ids.end(), id) != check_->ids.end();
}

std::string Engine::Place(const Message &m) const {
    if (source_.empty() || m.line == 0) return std::string();
    return source_ + ":" + std::to_string(m.line) + " ";
}

void Engine::Came(int id) {
    // Identifiers already in the map go on counting once it is full; only new ones are left out.
    if (came_.count(id) || came_.size() < kMaxOtherIds) ++came_[id];
}

void Engine::Keep(Message m) {
    // The size is added before the move, which leaves `m` without its values. backlogBytes_ must
    // stay the sum over the queue, so whatever pops an entry subtracts the same amount.
    backlogBytes_ += m.values ? m.values->size() : 0;
    backlog_.push_back(std::move(m));
    // A message that alone exceeds the byte limit pushes out everything, itself included; the loop
    // then ends, as an empty queue counts 0 bytes.
    while (backlog_.size() > kMaxBacklog || backlogBytes_ > kMaxBacklogBytes) {
        backlogBytes_ -= backlog_.front().values ? backlog_.front().values->size() : 0;
        backlog_.pop_front();
    }
}

bool Engine::Passes(const Message &m) {
    const std::vector<Condition> &conditions = check_->conditions;
    // Without conditions even a dropped message passes: its identifier is enough.
    if (conditions.empty()) return true;
    std::size_t count = 0;
    std::string text;
    JsonPtr values;
    if (m.values) values = std::move(ParseWholeText(*m.values).value);
    if (!values) {
        count = conditions.size() + 1;  // farther than any that has values
        text = "dropped";
    }
    for (std::size_t i = 0; values && i < conditions.size(); ++i) {
        const std::string d = conditions[i].Differs(values.get());
        if (d.empty()) continue;
        ++count;
        text += (text.empty() ? "" : ", ") + d;
    }
    if (count == 0) return true;
    ++misses_;
    closest_.push_back({count, Place(m) + std::to_string(m.id) + " " + text});
    // The sort is stable, so of equal misses the earlier stays ahead. With counts 1, 1, 2 kept, a
    // new miss of 1 makes 1, 1, 1, 2 and the 2 is popped.
    std::stable_sort(closest_.begin(), closest_.end(), [](const Miss &a, const Miss &b) { return a.count < b.count; });
    if (closest_.size() > kMaxMisses) closest_.pop_back();
    return false;
}

Engine::Verdict Engine::Begin(Check check, double now) {
    check_ = std::move(check);
    started_ = now;
    decidedAt_ = 0;
    failure_.clear();
    misses_ = 0;
    closest_.clear();
    came_.clear();
    // An expect_none leaves the backlog untouched: it judges only what comes from now on, and the
    // next expect still finds the older messages.
    if (check_->none) return Verdict::Open;
    for (std::size_t i = 0; i < backlog_.size(); ++i) {
        const Message &m = backlog_[i];
        if (!Names(m.id)) {
            Came(m.id);
            continue;
        }
        if (!Passes(m)) continue;
        // Take reads check_ and `m` refers into the backlog, so it must run before the reset and
        // the pops. With 30409, 30402, 30900 kept, an expect of 30402 removes the first two and
        // leaves 30900.
        Take(m);
        check_.reset();
        for (std::size_t j = 0; j <= i; ++j) {
            backlogBytes_ -= backlog_.front().values ? backlog_.front().values->size() : 0;
            backlog_.pop_front();
        }
        return Verdict::Passed;
    }
    // Nothing passed, but each message has been counted in came_ or misses_, so End can still
    // report it.
    backlog_.clear();
    backlogBytes_ = 0;
    return Verdict::Open;
}

Engine::Verdict Engine::Offer(Message m, double now) {
    if (m.id == 0) return Verdict::Open;
    if (!check_ || (check_->none && !Names(m.id))) {
        Keep(std::move(m));
        return Verdict::Open;
    }
    if (!Names(m.id)) {
        Came(m.id);  // during an expect: it counts for no later check
        return Verdict::Open;
    }
    if (check_->none) {
        JsonPtr values;
        if (m.values) values = std::move(ParseWholeText(*m.values).value);
        failure_ = std::to_string(m.id) + " came after " + Fixed(now - started_, 2) +
                   " s: " + (values ? Printable(JsonText(values.get())) : std::string("(dropped)"));
    } else if (!Passes(m)) {
        return Verdict::Open;
    }
    // Copied out because the reset below ends the check, and the verdict depends on it.
    const bool none = check_->none;
    if (none)
        decidedAt_ = m.line;
    else
        Take(m);
    check_.reset();
    return none ? Verdict::Failed : Verdict::Passed;
}

void Engine::Take(const Message &m) {
    decidedAt_ = m.line;
    // One entry per identifier, the latest taking replacing the one before; the running number
    // lets TakenNote compare entries of different identifiers.
    if (!check_->by.empty()) taken_[m.id] = Taken{++takings_, m.line, check_->by};
}

std::string Engine::TakenNote(const Check &c) const {
    const Taken *last = nullptr;
    int id = 0;
    for (int i : c.ids) {
        const auto it = taken_.find(i);
        if (it != taken_.end() && (last == nullptr || it->second.order > last->order)) {
            last = &it->second;
            id = i;
        }
    }
    if (last == nullptr) return std::string();
    Message m;
    m.line = last->line;
    const std::string place = Place(m);  // "<peer>:2 "
    return "; the last " + std::to_string(id) +
           (place.empty() ? std::string() : ", " + place.substr(0, place.size() - 1) + ",") + " was taken by " +
           last->by;
}

std::string Engine::End() {
    if (!check_) return std::string();
    // The check is moved out first, since its wording is needed after check_ is empty.
    const Check c = std::move(*check_);
    check_.reset();
    if (c.none) return std::string();
    if (misses_ != 0) {
        std::string s = c.what + " came " + Times(misses_) + ", never so; the closest:";
        for (std::size_t i = 0; i < closest_.size(); ++i) s += (i ? "; " : " ") + closest_[i].text;
        return s + TakenNote(c);
    }
    std::string others;
    // The map lists identifiers in ascending order, not in order of arrival.
    for (const auto &[id, n] : came_)
        others += (others.empty() ? "" : ", ") + std::to_string(id) + (n == 1 ? "" : " (" + Times(n) + ")");
    return "no " + c.what + " came" + (others.empty() ? std::string(", nor anything else") : "; what came: " + others) +
           TakenNote(c);
}

}  // namespace aptool::expect
