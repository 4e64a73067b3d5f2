# What the simulator and the host refuse before they talk: scenario files
# that are wrong (named with their line), addresses, a network address to
# listen on, a path that is not a socket, a peer that is not there.
printf 'keep me\n' > notes.txt
printf '%s\n' '(1.000000) out {"Id":40402,"IsGuide":1}' > outbound.log
while IFS='|' read -r scenario want; do
  printf '%s\n' "# line 1 is a comment" "$scenario" > bad.jsonl
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/nav.sock" --scenario bad.jsonl \
    > out 2> err
  status=$?
  [ "$status" = 1 ] || fail "scenario $scenario: status $status, expected 1"
  [ "$(cat err)" = "aprotocol: bad.jsonl:2: $want" ] || fail "scenario $scenario: said '$(cat err)', expected '$want'"
  expect_gone nav.sock
done <<'TABLE'
{"on": 40402, "send": [], "dely": 1}|a rule has "on", "send", "delay" and "close", not "dely"
{"on": 40402}|a rule needs "send" (an empty list sends nothing)
{"on": 30402, "send": []}|"on": 30402 is not an outbound identifier (40000 to 40999)
{"on": "GoHomeRequest", "send": []}|"on": no builder is called "GoHomeRequest" (did you mean "GoHomeReq"?); aprotocol list shows them all
{"on": "gohomereq", "send": []}|"on": no builder is called "gohomereq" (did you mean AProtocolGoHomeReq?); aprotocol list shows them all
{"on": "SingleQuery", "send": []}|"on": AProtocolSingleQuery builds any identifier; name the identifier instead
{"on": [[40402]], "send": []}|"on": a list of identifiers or names
{"on": 40402, "send": 5}|"send" takes a JSON object, a text, or a list of them
{"on": 40402, "send": "two\nlines"}|"send": a text to send holds no newline
{"on": 40402, "send": [], "delay": -1}|"delay" takes a number from 0 to 3600
{"on": 40402, "send": [], "close": 1}|"close" takes true or false
{"send": []}|"send": an empty list sends nothing
{"on": 40402, "stream": "x", "send": []}|a line is a rule ("on", "send"), the stream ("stream"), or a step ("send", "expect", "expect_none", "sleep" or "replay")
{"sleep": 1, "expect": 40402}|a line is a rule ("on", "send"), the stream ("stream"), or a step ("send", "expect", "expect_none", "sleep" or "replay")
{"rate": 1}|a line is a rule ("on", "send"), the stream ("stream"), or a step ("send", "expect", "expect_none", "sleep" or "replay")
{"expect": "GoHomeReq", "wher": {}}|an expect step has "expect", "where", "within" and "name", not "wher"
{"expect_none": "GoHomeReq", "where": {}}|an expect_none step has "expect_none", "within" and "name", not "where"
{"send": {"Id": 30402}, "delay": 1}|a send step has "send" and "name", not "delay"
{"sleep": 1, "within": 1}|a sleep step has "sleep" and "name", not "within"
{"expect": "GoHomeRequest"}|"expect": no builder is called "GoHomeRequest" (did you mean "GoHomeReq"?); aprotocol list shows them all
{"expect_none": ["GoHomeReq", "gohomereq"]}|"expect_none": no builder is called "gohomereq" (did you mean AProtocolGoHomeReq?); aprotocol list shows them all
{"expect": 40999}|"expect": 40999 is no message of the catalogue
{"expect": 30402}|"expect": 30402 is not an outbound identifier (40000 to 40999)
{"expect": "SingleQuery"}|"expect": AProtocolSingleQuery builds any identifier; name the identifier instead
{"expect": "GoHomeReq", "where": {"IsGuid": 1}}|"where": GoHomeReq never writes "IsGuid" (it writes IsGuide)
{"expect": ["GoHomeReq", 40403], "where": {"Lon": 1}}|"where": ["GoHomeReq",40403] never writes "Lon" (it writes IsGuide)
{"expect": "GoHomeReq", "where": {"IsGuide": "1"}}|"where": GoHomeReq writes "IsGuide" as an integer, never "1"
{"expect": "GoHomeReq", "where": {"IsGuide": true}}|"where": GoHomeReq writes "IsGuide" as an integer, never true
{"expect": "GoHomeReq", "where": {"Id": 40402}}|"where": the "Id" is what "expect" names
{"expect": "GoHomeReq", "where": [1]}|"where" takes an object of members and their values
{"expect": "GoHomeReq", "within": -1}|"within" takes a number from 0 to 86400
{"sleep": "1"}|"sleep" takes a number from 0 to 86400
{"send": {"Id": 30402}, "name": ""}|"name" takes a text of one line
{"send": 7}|"send" takes a JSON object, a text, or a list of them
{"replay": "missing.log"}|cannot read missing.log: No such file or directory
{"replay": ""}|"replay" takes the name of a capture file
{"replay": "outbound.log"}|"replay": outbound.log has no inbound text to send
{"replay": "notes.txt", "rate": 5}|a replay step has "replay", "speed" and "name", not "rate"
{"replay": "notes.txt", "speed": -1}|"speed" takes 0 or a number from 0.001 to 1000, not -1
{"replay": "notes.txt", "speed": 1e-300}|"speed" takes 0 or a number from 0.001 to 1000, not 1e-300
{"stream": "missing.jsonl"}|cannot read missing.jsonl: No such file or directory
{"stream": "notes.txt", "rate": 0}|"rate" takes a number of lines per second from 0.001 to 100000, not 0
{"stream": "notes.txt", "rate": 1e-300}|"rate" takes a number of lines per second from 0.001 to 100000, not 1e-300
{"stream": "notes.txt", "rate": 1e9}|"rate" takes a number of lines per second from 0.001 to 100000, not 1e9
{"stream": "notes.txt", "speed": 1e300}|"speed" takes 0 or a number from 0.001 to 1000, not 1e300
{"stream": "notes.txt", "speed": "2"}|"speed" takes 0 or a number from 0.001 to 1000, not "2"
{"stream": ""}|"stream" takes the name of a capture file
{"on": 40402, "send": []} {"on": 40403}|text after the JSON object
[{"on": 40402}]|each line is one JSON object
{"on": 40402,|not JSON (the text ends too early)
TABLE

# With --once, 1 is the verdict of the steps alone: whatever stops the run
# before a host connects is status 2, said as it is without --once.
printf '%s\n' '{"expect": "GoHomeReq", "where": {"IsGuid": 1}}' > where.jsonl
printf '%s\n' '{"sleep": 0}' > fine.jsonl
while IFS='|' read -r command want; do
  read -ra args <<< "$command"
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate "${args[@]}" < /dev/null > out 2> err
  got=$?
  [ "$got" = 2 ] || fail "$command: status $got, expected 2"
  [ "$(head -n 1 err)" = "$want" ] || fail "$command: said '$(head -n 1 err)', expected '$want'"
  expect_gone nav.sock
done <<TABLE
--once --listen $PWD/nav.sock --scenario where.jsonl|aprotocol: where.jsonl:1: "where": GoHomeReq never writes "IsGuid" (it writes IsGuide)
--once --listen $PWD/nav.sock --scenario nowhere.jsonl|aprotocol: cannot read nowhere.jsonl: No such file or directory
--once --listen $PWD/notes.txt --scenario fine.jsonl|aprotocol: cannot listen on unix:$PWD/notes.txt: the path exists and is not a socket
--once --listen $PWD/nav.sock --scenario fine.jsonl --junit $PWD/no/such/dir/report.xml|aprotocol: cannot write $PWD/no/such/dir/report.xml: No such file or directory
--listen $PWD/nav.sock --scenario fine.jsonl --junit report.xml|aprotocol: --junit needs --once
--once --serve 1 --listen $PWD/nav.sock --scenario fine.jsonl|aprotocol: --serve excludes --once
--listen $PWD/nav.sock --speed 1e-300|aprotocol: --speed: takes 0 or a number from 0.001 to 1000, not 1e-300
--listen $PWD/nav.sock --speed 1001|aprotocol: --speed: takes 0 or a number from 0.001 to 1000, not 1001
--listen $PWD/nav.sock --rate 1e-300|aprotocol: --rate: takes a number of lines per second from 0.001 to 100000, not 1e-300
--listen $PWD/nav.sock --rate 0|aprotocol: --rate: takes a number of lines per second from 0.001 to 100000, not 0
TABLE

# a rule for an identifier that already has one, and a second stream
printf '%s\n' '{"on": 40402, "send": []}' '{"on": "GoHomeReq", "send": []}' > dup.jsonl
printf '%s\n' '{"stream": "notes.txt"}' '{"stream": "notes.txt"}' > streams.jsonl
while IFS='|' read -r file want; do
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/nav.sock" --scenario "$file" > out 2> err
  [ "$?" = 1 ] || fail "$file: status is not 1"
  [ "$(cat err)" = "aprotocol: $want" ] || fail "$file: said '$(cat err)', expected '$want'"
done <<'TABLE'
dup.jsonl|dup.jsonl:2: 40402 already has its rule, on line 1
streams.jsonl|streams.jsonl:2: one stream per scenario; the first is on line 1
nowhere.jsonl|cannot read nowhere.jsonl: No such file or directory
TABLE

# addresses and places
while IFS='|' read -r command status want; do
  read -ra args <<< "$command"
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "${args[@]}" < /dev/null > out 2> err
  got=$?
  [ "$got" = "$status" ] || fail "$command: status $got, expected $status"
  [ "$(head -n 1 err)" = "$want" ] || fail "$command: said '$(head -n 1 err)', expected '$want'"
done <<TABLE
simulate --listen tcp:0.0.0.0:0|2|aprotocol: will not listen on tcp:0.0.0.0:0: not a loopback address (--allow-remote listens there anyway)
simulate --listen tcp:[::]:7000|2|aprotocol: will not listen on tcp:[::]:7000: not a loopback address (--allow-remote listens there anyway)
simulate --listen tcp:nav.example:7000|2|aprotocol: address "tcp:nav.example:7000": "nav.example" is not a numeric address (unix:PATH, a PATH, or tcp:HOST:PORT on a numeric address)
simulate --listen $PWD/notes.txt|1|aprotocol: cannot listen on unix:$PWD/notes.txt: the path exists and is not a socket
host --connect $PWD/nobody.sock|1|aprotocol host: cannot connect to unix:$PWD/nobody.sock: No such file or directory
host --connect udp:127.0.0.1:7000|2|aprotocol: address "udp:127.0.0.1:7000": unknown kind "udp" (unix:PATH, a PATH, or tcp:HOST:PORT on a numeric address)
TABLE
expect_line notes.txt 'keep me'
