# The reference host's scripts as a check a CI can trust: expect passing
# and failing by the values decode prints (top-level values, record fields,
# list entries), a KEY the message does not deliver refused at once, wait
# and expect saying when they pass, every help on standard error so that
# standard output stays JSON lines, quit after a clean run, and a script cut
# short by a peer that leaves, by a failed connection and by an input that
# has not ended.
cat > answers.jsonl <<'SCENARIO'
{"on": "GoHomeReq", "send": {"Id": 30402, "Ret": "$IsGuide"}}
{"on": "GoOfficeReq", "send": {"Id": 31002, "SoftVer": "NV3.8", "DataVer": "24.04", "Channel": "HU-1"}}
{"on": "KeyWordSearchReq", "send": {"Id": 30500, "Ret": 0, "Data": [{"PoiName": "A", "Distance": 10}, {"PoiName": "B", "Distance": 2.5}]}}
SCENARIO
start_sim sim --listen "$PWD/nav.sock" --scenario answers.jsonl || return

# Every kind passing, each success said on standard error.
cat > good <<'COMMANDS'
build GoHomeReq 0
expect 30402 ret=0
build GoHomeReq 1
sleep 0.3
# it came during the sleep: the expect sees it
expect 30402 ret=1 2
build GoOfficeReq 1
expect 31002 version.szSoftVer=NV3.8 version.szChannel="HU-1"
build KeyWordSearchReq '{"szKeyWord":"x","n32ResultCnt":2}'
expect 30500 ret=0 list.1.szName=B list.1.n32Dis=2 list.0.szName=A
build GoHomeReq 7
wait 30402
help
build GoHomeReq --help
quit
build GoHomeReq 9
COMMANDS
run_host good --connect "$PWD/nav.sock" --linger 0 < good
expect_status good 0
for line in 2 6 8 10; do expect_match good.err "^aprotocol host: stdin:$line: expect .*: passed \(<peer>:[0-9]+, after [0-9.]+ s\)$"; done
expect_match good.err '^aprotocol host: stdin:12: wait 30402: passed \(<peer>:[0-9]+, after [0-9.]+ s\)$'
expect_match good.err '^  expect ID \[KEY=VALUE \.\.\.\] \[SECONDS\]$'
expect_line good.err 'Usage: aprotocol build AProtocolGoHomeReq IS_GUIDE'
expect_no_match good.err 'not run|IsGuide":9'
# standard output holds the deliveries and nothing else, each a JSON line
expect_count good.out . 5
python3 -c 'import json, sys; [json.loads(l) for l in open(sys.argv[1])]' good.out || fail "good.out is not JSON lines"

# Each kind failing, with what came instead; the script goes on after each.
# (An expect that fails has waited its time: time enough for the answer to
# come on a loaded machine, so that it fails by the answer's values.)
cat > bad <<'COMMANDS'
build GoHomeReq 3
expect 30402 ret=0 2
build GoOfficeReq 1
expect 31002 version.szSoftVer=NV9 version.szDataVer=24.04 2
build KeyWordSearchReq '{"n32ResultCnt":2}'
expect 30500 list.5.szName=A 2
expect 30402 rett=0
expect 30603 ret=0 0.3
wait 30409 0.3
build GoHomeReq 4
wait 30402 3
COMMANDS
run_host bad --connect "$PWD/nav.sock" --linger 0 < bad
expect_status bad 1
expect_line bad.err 'aprotocol host: stdin:2: expect 30402 ret=0: 30402 came 1 time, never so; the closest: <peer>:1 30402 ret=3 (not 0)'
expect_line bad.err 'aprotocol host: stdin:4: expect 31002 version.szSoftVer=NV9 version.szDataVer=24.04: 31002 came 1 time, never so; the closest: <peer>:2 31002 version.szSoftVer="NV3.8" (not NV9)'
expect_line bad.err 'aprotocol host: stdin:6: expect 30500 list.5.szName=A: 30500 came 1 time, never so; the closest: <peer>:3 30500 list.5.szName absent'
expect_line bad.err 'aprotocol host: stdin:7: expect: 30402 delivers ret, not "rett"'
expect_line bad.err 'aprotocol host: stdin:8: expect 30603 ret=0: no 30603 came, nor anything else'
expect_line bad.err 'aprotocol host: stdin:9: wait 30409: no 30409 came, nor anything else'
expect_match bad.err '^aprotocol host: stdin:11: wait 30402: passed '
expect_count bad.err 'passed' 1

# A fast peer's answers all read before the checks begin: each check takes
# the first text that passes it, and what came after that text counts for
# the next check; what a check took, or what came before it, counts for none.
cat > ahead <<'COMMANDS'
build GoHomeReq 0
build GoHomeReq 1
build GoOfficeReq 1
sleep 1
expect 30402 ret=0 1
expect 30402 ret=1 1
wait 31002 1
wait 30402 0.3
COMMANDS
run_host ahead --connect "$PWD/nav.sock" --linger 0 < ahead
expect_status ahead 1
expect_match ahead.err '^aprotocol host: stdin:5: expect 30402 ret=0: passed \(<peer>:1, after [0-9.]+ s\)$'
expect_match ahead.err '^aprotocol host: stdin:6: expect 30402 ret=1: passed \(<peer>:2, after [0-9.]+ s\)$'
expect_line ahead.err 'aprotocol host: stdin:7: wait 31002: passed (it had come before, <peer>:3)'
expect_line ahead.err 'aprotocol host: stdin:8: wait 30402: no 30402 came, nor anything else; the last 30402, <peer>:2, was taken by the expect at stdin:6'

# What can never pass is refused as the command is read, without waiting
# its time: an identifier no message has, or one the host only sends, and
# a KEY that names no value at any depth. A check that sees nothing because
# an earlier one took its message says which one did.
cat > refused <<'COMMANDS'
wait 99999 20
wait 40402 20
expect 30500 list.0.bogus=x 20
expect 30500 list.x.szName=A 20
expect 30402 ret.a=1 20
expect 31002 version.szSoftVer.x=1 20
expect 30402 a..b=1 20
build GoHomeReq 0
wait 30402
expect 30402 ret=0 1
COMMANDS
SECONDS=0
run_host refused --connect "$PWD/nav.sock" --linger 0 < refused
[ "$SECONDS" -lt 15 ] || fail "a check that can never pass waited its time ($SECONDS s)"
expect_status refused 1
expect_line refused.err 'aprotocol host: stdin:1: wait: 99999 is no message of the catalogue (aprotocol list shows them)'
expect_line refused.err 'aprotocol host: stdin:2: wait: 40402 is a message the host sends, never one it receives'
expect_match refused.err '^aprotocol host: stdin:3: expect: list\.0 of 30500 holds f32Lon, .*szName, .*, not "bogus"$'
expect_line refused.err "aprotocol host: stdin:4: expect: list of 30500 is a list: an entry's number comes after it, not \"x\""
expect_line refused.err 'aprotocol host: stdin:5: expect: ret of 30402 holds nothing inside it, so not "a"'
expect_line refused.err 'aprotocol host: stdin:6: expect: version.szSoftVer of 31002 holds nothing inside it, so not "x"'
expect_line refused.err 'aprotocol host: stdin:7: expect: "a..b" has an empty name before or after a dot'
expect_match refused.err '^aprotocol host: stdin:9: wait 30402: passed \(<peer>:1, '
expect_line refused.err 'aprotocol host: stdin:10: expect 30402 ret=0: no 30402 came, nor anything else; the last 30402, <peer>:1, was taken by the wait at stdin:9'
stop_sim sim

# The application leaves before the script is through: exit status 1, the
# commands that never ran named; a wait in progress fails. A sleep cut short
# with nothing after it, or only a quit and what follows, is a script that
# was through. (The sleeps outlast the 0.3 s before the close by far, for a
# loaded machine; the close ends them.)
echo '{"on": "GoHomeReq", "send": [], "delay": 0.3, "close": true}' > closer.jsonl
start_sim closer --listen "$PWD/nav.sock" --scenario closer.jsonl || return
while IFS='|' read -r name script status; do
  printf "$script" > "$name.commands"
  run_host "$name" --connect "$PWD/nav.sock" < "$name.commands"
  expect_status "$name" "$status"
done <<'TABLE'
cut|build GoHomeReq 1\nsleep 10\nbuild GoHomeReq 2\nwait 30402 5\n|1
waiting|build GoHomeReq 1\nwait 30402 10\n# a comment\nbuild GoOfficeReq 1\n|1
through|build GoHomeReq 1\nsleep 10\n\n# nothing more\n|0
quitting|build GoHomeReq 1\nsleep 10\nquit\nbuild GoHomeReq 2\n|0
TABLE
expect_line cut.err 'aprotocol host: stdin:3: not run: build GoHomeReq 2'
expect_line cut.err 'aprotocol host: stdin:4: not run: wait 30402 5'
expect_line cut.err 'aprotocol host: the script was cut short (the peer left): 2 commands not run'
expect_line waiting.err 'aprotocol host: stdin:2: wait 30402: no 30402 came, nor anything else (the peer left first)'
expect_line waiting.err 'aprotocol host: stdin:4: not run: build GoOfficeReq 1'
expect_line waiting.err 'aprotocol host: the script was cut short (the peer left): 1 command not run'
expect_no_match through.err 'not run|cut short'
expect_no_match quitting.err 'not run|cut short'

# An input that has not ended when the peer leaves: cut short too.
{ printf 'build GoHomeReq 1\n'; sleep 4; } | run_host open --connect "$PWD/nav.sock"
expect_status open 1
expect_line open.err 'aprotocol host: the script was cut short (the peer left): standard input had not ended'
stop_sim closer

# Many commands never run: the first ten named, the rest counted.
for i in $(seq 25); do echo "build GoHomeReq $i"; done > many
run_host nobody --connect "$PWD/nobody.sock" < many
expect_status nobody 1
expect_line nobody.err "aprotocol host: cannot connect to unix:$PWD/nobody.sock: No such file or directory"
expect_line nobody.err 'aprotocol host: stdin:10: not run: build GoHomeReq 10'
expect_no_match nobody.err 'stdin:11:'
expect_line nobody.err 'aprotocol host: and 15 more commands not run'
expect_line nobody.err 'aprotocol host: the script was cut short (there is no connection): 25 commands not run'
