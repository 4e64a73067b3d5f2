// The one expect engine: what the reference host's wait and expect and the
// simulator's expect and expect_none steps check. One rule for what passes
// (every member asked for is there with its value), one backlog (what came
// since the last check ended, so that a check does not depend on whether
// its message came before or after it began) and one wording of what came
// and what differed when a check fails. Time is the callers': they say
// when a check's time is up.
#ifndef APROTOCOL_TOOL_TALK_EXPECT_H
#define APROTOCOL_TOOL_TALK_EXPECT_H

#include <json-c/json.h>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/Json.h"

namespace aptool::expect {

// One member a check asks for, and the value it must have.
class Condition {
public:
    // KEY=VALUE as a person writes it (the host's expect): KEY a dotted path
    // as decode names the values ("ret", "version.szSoftVer",
    // "list.0.szName"); VALUE a text of these words, or the JSON value they
    // read as (ret=0 is the number 0, numbers compare by value).
    static Condition Written(const std::string &key, const std::string &value);
    // A member of the message and the JSON value it must equal (a step's
    // "where").
    static Condition Member(const std::string &name, json_object *value);

    // What differs in `values` (a JSON object, NULL for none): "ret absent",
    // "ret=3 (not 0)"; empty when it has the member with the value.
    std::string Differs(json_object *values) const;

private:
    bool Equal(json_object *got) const;

    std::vector<std::string> path_;  // empty: a path that names nothing
    std::string key_;                // as written
    JsonPtr want_;                   // null for JSON null, or when it reads as no JSON
    bool json_ = false;              // whether want_ is a value to compare with
    std::optional<std::string> words_;  // a text of these words passes too
    std::string shown_;              // the value wanted, as the wording shows it
};

// A message as a check sees it: a text that came, with its values.
struct Message {
    long line = 0;  // where it came, for the wording; 0: no place is named
    int id = 0;     // 0: a text without an identifier, which no check takes
    // A JSON object (the values decode prints, or the whole message); none
    // when the text was dropped, delivering nothing.
    std::optional<std::string> values;
};

struct Check {
    std::vector<int> ids;               // the messages it looks at
    std::string what;                   // the same, as the wording names them: "30402", "GoHomeReq"
    std::vector<Condition> conditions;  // none: any message of `ids` passes
    // An expect_none: it fails at the first message of `ids` and passes when
    // the time is up; it takes nothing, so what came meanwhile stays for
    // the next check.
    bool none = false;
    // How a later check that saw nothing names this one when it took the
    // message ("the wait at stdin:1"); empty: it is not named.
    std::string by;
};

class Engine {
public:
    // `source` names where a message came from in the wording ("<peer>":
    // "<peer>:12"); empty: messages are named by their identifier alone.
    explicit Engine(std::string source) : source_(std::move(source)) {}

    enum class Verdict { Open, Passed, Failed };
    // A check begins at `now`: an expect looks at the backlog first, the
    // oldest first; one that passes it leaves what came after that message
    // to the next check, and one that does not takes the backlog.
    Verdict Begin(Check check, double now);
    // A message comes at `now`: it passes or fails the running check, or
    // is a near miss of it, or is kept for a later check.
    Verdict Offer(Message m, double now);
    // A check that passed or failed is over; these tell the line of the
    // message that decided it, and why it failed (the message that failed
    // an expect_none: "40402 came after 1.50 s: {...}").
    long DecidedAt() const { return decidedAt_; }
    const std::string &Failure() const { return failure_; }

    // The running check is over undecided (its time up, or cut short):
    // what came instead of what an expect looks for, "30402 came 2 times,
    // never so; the closest: <peer>:3 30402 ret=3 (not 0); ..." or "no
    // 30402 came; what came: 30409, 30900 (4 times)", and where the last
    // message of its identifiers went when an earlier check took it ("; the
    // last 30402, <peer>:2, was taken by the wait at stdin:1"); empty for
    // an expect_none (it passed) or when no check runs.
    std::string End();

private:
    struct Miss {
        std::size_t count;  // conditions that differ
        std::string text;   // "<peer>:3 30402 ret=3 (not 0)"
    };

    // The last message of an identifier that a check took, and the check.
    struct Taken {
        long order;      // of the taking, to find the last of several identifiers
        long line;       // of the message, as Message::line
        std::string by;  // the check, as Check::by
    };

    bool Names(int id) const;
    // Whether `m`, of the check's identifiers, passes it; a miss is kept
    // among the closest.
    bool Passes(const Message &m);
    // The running check passes with `m`, which it takes.
    void Take(const Message &m);
    std::string TakenNote(const Check &c) const;
    void Came(int id);
    void Keep(Message m);
    std::string Place(const Message &m) const;

    const std::string source_;
    std::optional<Check> check_;
    double started_ = 0;
    long decidedAt_ = 0;
    std::string failure_;        // of the check that failed
    long misses_ = 0;            // messages of the check's identifiers that differ
    std::vector<Miss> closest_;  // the fewest differences first, a few
    std::map<int, long> came_;   // the other identifiers that came, a few
    std::deque<Message> backlog_;
    std::size_t backlogBytes_ = 0;
    std::map<int, Taken> taken_;  // by identifier: one entry for each that a named check took
    long takings_ = 0;
};

}  // namespace aptool::expect

#endif
