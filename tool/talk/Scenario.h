// What the simulated navigation application says: a scenario file in JSON
// lines (blank lines and lines starting with # are skipped), each line a
// rule or a stream.
//
//   {"on": 40402, "send": {"Id":30402,"Ret":0}}
//   {"on": "ZoomMapReq", "send": [{"Id":30301,"Zoom":"$ZoomIn","Ret":1,"Scale":1}], "delay": 0.2}
//   {"stream": "drive.jsonl", "rate": 10}
//
// A rule answers every request whose "Id" it names ("on": an outbound
// identifier, a builder's name with or without the AProtocol prefix, which
// stands for each identifier it builds, or a list of these). "send" is one
// answer or a list: a JSON object goes out as compact JSON, a JSON string
// goes out as it is (so a scenario can send text that is not JSON). A string
// value "$Key" (letters, digits and _ after the "$") anywhere inside an
// answer object takes the value of the request's member Key, or leaves its
// member out when the request has none; a text that starts with "$$" loses
// one "$", and any other text stays as it is. "delay" (seconds) holds the
// answers back; "close": true closes the connection once they are written.
//
// A stream sends the inbound texts of a capture file, in order, from the
// moment a host connects: each untimed line as it is, at "rate" lines per
// second (default 10), and each `in` record's text at the capture's own
// gaps, scaled by "speed" (default 1; 0: as fast as the host reads); `out`
// records are not sent (Replay.h, which says what a rate and a speed take). "loop": true starts it again at the end;
// "close": true closes the connection at the end. The file is found beside
// the scenario file.
//
// A step is one line of a script that runs, in file order, for each host
// from the moment it connects, alongside the rules and the stream:
//
//   {"send": {"Id":30402,"Ret":0}}                    as a rule's answer
//   {"expect": "GoHomeReq", "where": {"IsGuide": 1}, "within": 5}
//   {"expect_none": ["GoHomeReq", 40403], "within": 3}
//   {"sleep": 0.5}
//   {"replay": "drive.log", "speed": 2}
//
// each with an optional "name" for the reports. "expect" names what "on"
// names; "where" holds members the message must have, with their values
// (compared as JSON values, numbers by value); only members the message's
// builder writes, of a type it writes them as, are taken. "replay" sends a
// capture's inbound texts at the capture's own pace ("speed" scales it, as a
// stream's), then the next step starts.
#ifndef APROTOCOL_TOOL_SCENARIO_H
#define APROTOCOL_TOOL_SCENARIO_H

#include <json-c/json.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/Output.h"
#include "io/Replay.h"
#include "text/Json.h"

namespace aptool {

struct Rule {
    std::vector<int> ids;
    std::vector<JsonPtr> send;  // objects to fill in, or strings sent as they are
    double delay = 0;
    bool close = false;
    long line = 0;              // in the scenario file
};

struct Stream {
    std::string name;
    replay::Script script;
    double rate = replay::kDefaultRate;
    double speed = 1;
    bool loop = false;
    bool close = false;
    replay::Pace Pace() const { return {speed, rate, loop}; }
};

struct Step {
    enum class Kind { Send, Expect, ExpectNone, Sleep, Replay };
    Kind kind = Kind::Send;
    long line = 0;
    std::string name;           // "name", or what the step does ("expect GoHomeReq")
    std::vector<JsonPtr> send;  // Send: as a rule's answers (no request fills them in)
    std::vector<int> ids;       // Expect, ExpectNone: the identifiers WHAT stands for
    std::string what;           // Expect, ExpectNone: WHAT as written ("GoHomeReq")
    JsonPtr where;              // Expect: an object of members and values, or none
    double within = 5;          // Expect, ExpectNone: seconds
    double seconds = 0;         // Sleep
    replay::Script script;      // Replay: the capture, found beside the scenario
    double speed = 1;           // Replay
};

class Scenario {
public:
    // A file that a stream or a replay step names, as read: its path (empty
    // for one built into the tool) and what it gives to send.
    struct Opened {
        std::string path;
        replay::Script script;
    };
    using Open = std::function<Opened(const std::string &file)>;

    // Reads a scenario file; throws ToolError naming the file and line. The
    // captures it names keep no line over `maxLine` bytes.
    static Scenario FromFile(const std::string &path, std::size_t maxLine = channel::kDefaultMaxLine);
    // The scenario built into the tool (examples/default-scenario.jsonl).
    static Scenario Default(std::size_t maxLine = channel::kDefaultMaxLine);
    // The scenario in `text`, called `name` in messages; `open` reads the
    // files it names. Throws ToolError (input) naming the line.
    static Scenario Parse(const std::string &name, const std::string &text, const Open &open);

    const std::string &name() const { return name_; }
    const std::vector<Rule> &rules() const { return rules_; }
    const std::optional<Stream> &stream() const { return stream_; }
    const std::vector<Step> &steps() const { return steps_; }
    // The files it was read from: the scenario's own and every capture a
    // stream or a replay step named, none of which an output may overwrite.
    const std::vector<output::Input> &inputs() const { return inputs_; }
    void SetRate(double hz) {
        if (stream_) stream_->rate = hz;
    }
    void SetSpeed(double x) {
        if (stream_) stream_->speed = x;
    }
    // The stream becomes `script`; `keepRules` false leaves no rule either.
    void Replay(replay::Script script, bool keepRules);

    const Rule *RuleFor(int id) const;
    // The texts that answer `request` by `rule`.
    static std::vector<std::string> Answers(const Rule &rule, json_object *request);
    // The texts of a rule's or a step's "send", filled in from `request`
    // (NULL: none, so that every "$Key" leaves its member out).
    static std::vector<std::string> Texts(const std::vector<JsonPtr> &send, json_object *request);

private:
    void AddRule(Rule r, long line);
    void SetStream(json_object *obj, long line, const Open &open);
    // A file the scenario names, read, and kept among its inputs as `what`.
    replay::Script Read(const std::string &file, const std::string &what, const Open &open);

    std::string name_;
    std::vector<output::Input> inputs_;
    std::vector<Rule> rules_;
    std::unordered_map<int, std::size_t> ruleOf_;  // identifier -> its rule in rules_
    std::optional<Stream> stream_;
    std::vector<Step> steps_;
};

}  // namespace aptool

#endif
