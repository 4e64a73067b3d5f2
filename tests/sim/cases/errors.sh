# What the simulator and the host refuse before they talk: scenario files
# that are wrong (named with their line), addresses, a network address to
# listen on, a path that is not a socket, a peer that is not there.
printf 'keep me\n' > notes.txt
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
{"on": "GoHomeRequest", "send": []}|"on": no builder is called "GoHomeRequest"; aprotocol list shows them all
{"on": "gohomereq", "send": []}|"on": no builder is called "gohomereq" (did you mean AProtocolGoHomeReq?); aprotocol list shows them all
{"on": "SingleQuery", "send": []}|"on": AProtocolSingleQuery builds any identifier; name the identifier instead
{"on": [[40402]], "send": []}|"on": a list of identifiers or names
{"on": 40402, "send": 5}|"send" takes a JSON object, a text, or a list of them
{"on": 40402, "send": "two\nlines"}|"send": a text to send holds no newline
{"on": 40402, "send": [], "delay": -1}|"delay" takes a number from 0 to 3600
{"on": 40402, "send": [], "close": 1}|"close" takes true or false
{"send": []}|a line is either a rule ("on", "send") or a stream ("stream")
{"on": 40402, "stream": "x", "send": []}|a line is either a rule ("on", "send") or a stream ("stream")
{"stream": "missing.jsonl"}|cannot read missing.jsonl: No such file or directory
{"stream": "notes.txt", "rate": 0}|"rate" takes a number of lines per second above 0
{"stream": ""}|"stream" takes the name of a capture file
{"on": 40402, "send": []} {"on": 40403}|text after the JSON object
[{"on": 40402}]|each line is one JSON object
{"on": 40402,|not JSON (the text ends too early)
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
