# A scenario with steps as a check of head-unit software, the reference
# host playing that software: every kind of step passing against a host
# that behaves, and failing against one that does not (an expect seeing
# only near misses, an expect_none seeing its message, an expect seeing
# nothing of what it names), sends and a sleep cut short by a host that
# leaves mid-script, and a run that no host comes to. Each verdict is the
# exit status of `simulate --once`, one line per step on standard error,
# and a JUnit report read by a real XML parser, hostile names and texts
# included.
cat > checks.jsonl <<'SCENARIO'
{"on": "GoHomeReq", "send": {"Id": 30402, "Ret": 0}}
{"send": {"Id": 30409, "TurnId": 3}, "name": "guidance starts"}
{"expect": "GoHomeReq", "where": {"IsGuide": 1}, "within": 3, "name": "asks the way home"}
{"expect_none": "GoHomeReq", "within": 3, "name": "asks only once"}
{"send": "{\"Id\":30900,\"HeartBeat\":7}"}
{"sleep": 0.2}
{"expect": ["GoOfficeReq", 40404], "within": 3}
SCENARIO

# junit_check NAME TESTS FAILURES SKIPPED [CASE|KIND|MESSAGE-PART ...]: the
# report NAME.xml parses (with the system's Python), has one suite with
# these counts, which are those of the steps' last line in NAME.log; a
# testcase per step with a time and the scenario's file name, without its
# extension, as its class; and each given testcase failed (KIND failed) or
# was skipped (KIND skipped) with a message holding the part.
junit_check() {
  /usr/bin/python3 - "$@" <<'PY' || fail "the JUnit report $1.xml is not as expected"
import re, sys, xml.etree.ElementTree as ET
name, tests, failures, skipped, *cases = sys.argv[1:]
root = ET.parse(name + ".xml").getroot()
suites = root.findall("testsuite")
assert root.tag == "testsuites" and len(suites) == 1, "one testsuite"
suite = suites[0]
assert suite.get("name") == "checks.jsonl", suite.get("name")
counts = lambda e: (e.get("tests"), e.get("failures"), e.get("skipped"))
assert counts(suite) == (tests, failures, skipped) == counts(root), (counts(suite), counts(root))
said = [l for l in open(name + ".log") if "steps through: " in l][-1]
n, passed, failed, not_run = re.search(r"(\d+) steps?: (\d+) passed, (\d+) failed(?:, (\d+) not run)?", said).groups()
assert (n, failed, not_run or "0") == (tests, failures, skipped), said
got = suite.findall("testcase")
assert len(got) == int(tests), len(got)
assert sum(1 for c in got if c.find("failure") is not None) == int(failures)
assert sum(1 for c in got if c.find("skipped") is not None) == int(skipped)
for c in got:
    assert float(c.get("time")) >= 0
    assert c.get("classname") == "checks", c.get("classname")
by_name = {c.get("name"): c for c in got}
for entry in cases:
    case, kind, part = entry.split("|")
    f = by_name[case].find("failure" if kind == "failed" else kind)
    assert f is not None, case + " is not " + kind
    assert part in f.get("message"), (case, f.get("message"))
    if kind == "failed":
        assert f.get("type") == "failed" and part in (f.text or ""), (case, f.get("type"), f.text)
print("ok")
PY
}

# The host that behaves: it sees the guidance, asks the way home once with
# the flag set, sees the heartbeat after the quiet time, asks the way to work.
# (A host's last sleep lasts until the simulator, through, lets it go.)
# A time that a step reports is checked against its lower bound; a loaded
# machine may take longer.
cat > good.commands <<'COMMANDS'
expect 30409 info.u32TurnId=3
build GoHomeReq 1
wait 30402
expect 30900 heartBeat=7 15
build GoOfficeReq 1
sleep 20
COMMANDS
run_once good checks.jsonl || return
expect_status good 0
expect_status goodhost 0
expect_line good.log 'aprotocol simulate: listening on unix:'"$PWD"'/nav.sock, scenario checks.jsonl (1 rule, 6 steps)'
expect_line good.log 'host 1: step 1 (line 2) guidance starts: passed'
expect_match good.log '^host 1: step 3 \(line 4\) asks only once: passed after ([3-9]|[1-9][0-9])\.[0-9]+ s$'
expect_line good.log 'host 1: step 4 (line 5) send 30900: passed'
expect_match good.log '^host 1: step 5 \(line 6\) sleep 0\.2: passed after (0\.[2-9]|[1-9][0-9]*\.[0-9])[0-9] s$'
expect_match good.log '^host 1: step 6 \(line 7\) expect \["GoOfficeReq",40404\]: passed after '
expect_line good.log 'host 1: steps through: 6 steps: 6 passed, 0 failed'
expect_count good.log ': step [0-9]+ \(line [0-9]+\) .*: passed' 6
junit_check good 6 0 0

# The host that does not: the flag unset, the request twice, the wrong
# request last. The run goes on after each failure, and the host's texts
# reach the steps and the rules alike. The request with the flag comes 1.5 s
# into the 3 s of "asks only once", a margin either way for a loaded machine.
cat > bad.commands <<'COMMANDS'
build GoHomeReq 0
build GoHomeReq 0
sleep 4.5
build GoHomeReq 1
expect 30900 heartBeat=7 15
build CancelGuideReq
sleep 20
COMMANDS
run_once bad checks.jsonl || return
expect_status bad 1
expect_match bad.log '^host 1: step 2 \(line 3\) asks the way home: failed after ([3-9]|[1-9][0-9])\.[0-9]+ s: nothing matched in 3\.00 s; GoHomeReq came 2 times, never so; the closest: 40402 IsGuide=0 \(not 1\); 40402 IsGuide=0 \(not 1\)$'
expect_match bad.log '^host 1: step 3 \(line 4\) asks only once: failed after [0-9.]+ s: 40402 came after [0-9.]+ s: \{"Id":40402,"IsGuide":1\}$'
expect_match bad.log '^host 1: step 6 \(line 7\) expect \["GoOfficeReq",40404\]: failed after ([3-9]|[1-9][0-9])\.[0-9]+ s: nothing matched in 3\.00 s; no \["GoOfficeReq",40404\] came; what came: 40401$'
expect_line bad.log 'host 1: steps through: 6 steps: 3 passed, 3 failed'
expect_count bad.log '^host 1 > \{"Id":30402,"Ret":0\}$' 3
junit_check bad 6 3 0 'line 3: asks the way home|failed|the closest: 40402 IsGuide=0 (not 1)' \
  'line 4: asks only once|failed|40402 came after' 'line 7: expect ["GoOfficeReq",40404]|failed|what came: 40401'

# A host that leaves mid-script: the expect_none running is cut short, the
# sends and the sleep after it never run, and each says so.
printf 'build GoHomeReq 1\nwait 30402\n' > gone.commands
run_once gone checks.jsonl --linger 0 || return
expect_status gone 1
expect_match gone.log '^host 1: step 3 \(line 4\) asks only once: failed after [0-9.]+ s: cut short: the host left \(disconnected\)$'
expect_line gone.log 'host 1: step 4 (line 5) send 30900: not run: the host left (disconnected)'
expect_line gone.log 'host 1: step 5 (line 6) sleep 0.2: not run: the host left (disconnected)'
expect_line gone.log 'host 1: steps through: 6 steps: 2 passed, 1 failed, 3 not run'
junit_check gone 6 1 3 'line 4: asks only once|failed|cut short: the host left' \
  'line 5: send 30900|skipped|not run: the host left (disconnected)' 'line 6: sleep 0.2|skipped|not run: the host left'

# A replay step: a timed capture's inbound texts at its own gaps, scaled by
# the speed (3 s of capture at speed 2: 1.5 s), its out record never sent;
# the next step starts once the last text is out, so the host's answer to
# the last text comes well within the 1.5 s a next step started with the
# replay would wait. Then the same replay cut short by a host that leaves.
cat > drive.log <<'CAPTURE'
(1716013788.000000) in {"Id":30900,"HeartBeat":1}
(1716013788.300000) out {"Id":40402,"IsGuide":1}
(1716013788.400000) in {"Id":30900,"HeartBeat":2}
(1716013791.000000) in {"Id":30900,"HeartBeat":3}
CAPTURE
printf '%s\n' '{"replay": "drive.log", "speed": 2}' '{"expect": "GoHomeReq", "within": 5, "name": "asks after the drive"}' > replay.jsonl
printf 'expect 30900 heartBeat=3 5\nbuild GoHomeReq 1\nsleep 3\n' > replayed.commands
run_once replayed replay.jsonl || return
expect_status replayed 0
expect_status replayedhost 0
expect_match replayed.log '^host 1: step 1 \(line 1\) replay drive\.log: passed after (1\.[5-9][0-9]|2\.[0-9][0-9]) s$'
# (on an emulated target the answer takes a while, yet less than the replay)
step_times=$(sed -nE 's/^host 1: step [12] \(line [12]\) .*: passed after ([0-9.]+) s$/\1/p' replayed.log | tr '\n' ' ')
awk -v t="$step_times" 'BEGIN { split(t, s, " "); exit !(s[2] + 0 < s[1] + 0) }' ||
  fail "the step after the replay waited as long as the replay or longer ($step_times s): it started too soon"
expect_count replayed.log '^host 1 > \{"Id":30900,"HeartBeat":[123]\}$' 3
expect_no_match replayed.log '^host 1 > \{"Id":40402'
printf 'sleep 0.1\n' > cutreplay.commands
run_once cutreplay replay.jsonl --linger 0 || return
expect_status cutreplay 1
expect_line cutreplay.log 'host 1: step 2 (line 2) asks after the drive: not run: the host left (disconnected)'
python3 - cutreplay.xml <<'PY' || fail "cutreplay.xml: not the report expected"
import sys, xml.etree.ElementTree as ET
cases = ET.parse(sys.argv[1]).getroot().find("testsuite").findall("testcase")
assert [c.get("name") for c in cases] == ["line 1: replay drive.log", "line 2: asks after the drive"]
assert "cut short: the host left" in cases[0].find("failure").get("message")
assert cases[1].find("failure") is None and cases[1].find("skipped").get("message").startswith("not run: ")
PY

# A where on a message its builder makes with json-c: a text compares as
# text, and the longitude the builder writes as 0.000000 equals 0.
printf '%s\n' '{"expect": "KeyWordSearchReq", "where": {"KeyWord": "国家体育场", "Lon": 0, "ResultCnt": 10}}' > search.jsonl
printf '%s\n' "build KeyWordSearchReq '{\"szKeyWord\":\"国家体育场\",\"n32ResultCnt\":10}'" 'sleep 3' > search.commands
run_once search search.jsonl || return
expect_status search 0
expect_match search.log '^host 1 < \{ "Id": 40500, "KeyWord": "国家体育场", "Lon": 0\.000000,'
expect_match search.log '^host 1: step 1 \(line 1\) expect KeyWordSearchReq where .*: passed after '

# A sleep that the host's leaving cuts short fails too.
printf '%s\n' '{"sleep": 30, "name": "a long quiet"}' > checks.jsonl
printf 'sleep 0.3\n' > sleepy.commands
run_once sleepy checks.jsonl --linger 0 || return
expect_status sleepy 1
junit_check sleepy 1 1 0 'line 1: a long quiet|failed|cut short: the host left (disconnected)'

# Names and messages with markup, a control byte and bytes that are not
# UTF-8 still make a report an XML parser reads: markup as entities, the
# rest as a visible \xNN.
printf '%s\n' '{"expect_none": "GoHomeReq", "within": 3, "name": "<a> & \"b\" '"'"'c'"'"' \u0001 é"}' > markup.jsonl
printf 'send {"Id":40402,"IsGuide":"\x01\xff<&>"}\nsleep 3\n' > markup.commands
run_once markup markup.jsonl || return
expect_status markup 1
python3 - markup.xml <<'PY' || fail "markup.xml: not the report expected"
import sys, xml.etree.ElementTree as ET
case = ET.parse(sys.argv[1]).getroot().find("testsuite").find("testcase")
assert case.get("name") == """line 1: <a> & "b" 'c' \\x01 é""", case.get("name")
message = case.find("failure").get("message")
assert message.endswith('{"Id":40402,"IsGuide":"\\u0001\\xff<&>"}'), message
PY

# Ctrl-C while a host is served: status 130, and the report still says
# which step was cut short.
# The host is in its sleep (which then ends as a script that is through)
# once its text has come, and a moment after.
start_sim stopped --listen "$PWD/nav.sock" --scenario checks.jsonl --once --junit stopped.xml || return
printf 'build GoHomeReq 1\nsleep 20\n' > stopped.commands
run_host stoppedhost --connect "$PWD/nav.sock" < stopped.commands &
stoppedhost=$!
wait_for stopped.log '^host 1 < \{"Id":40402,' && sleep 0.2
kill -INT "$stopped_pid"
wait_sim stopped
wait "$stoppedhost"
expect_status stopped 130
expect_status stoppedhost 0
junit_check stopped 1 1 0 'line 1: a long quiet|failed|cut short: the simulator stops'

# Nobody comes: stopped, every step is reported as never run.
start_sim lonely --listen "$PWD/nav.sock" --scenario checks.jsonl --once --junit lonely.xml || return
kill -TERM "$lonely_pid"
wait_sim lonely
expect_status lonely 1
expect_line lonely.log 'aprotocol simulate: step 1 (line 1) a long quiet: not run: no host connected'
junit_check lonely 1 0 1 'line 1: a long quiet|skipped|not run: no host connected'
expect_gone nav.sock

# The testcases' class is the scenario's file name, without its folders and
# extension, with nothing a CI splits on: a dotted name's dots become
# underscores.
mkdir -p suites
cp checks.jsonl suites/drive.v2.jsonl
start_sim dotted --listen "$PWD/nav.sock" --scenario suites/drive.v2.jsonl --once --junit dotted.xml || return
kill -TERM "$dotted_pid"
wait_sim dotted
/usr/bin/python3 - dotted.xml <<'PY' || fail "dotted.xml: not the report expected"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.find("testsuite").get("name") == "suites/drive.v2.jsonl"
assert [c.get("classname") for c in root.iter("testcase")] == ["drive_v2"]
PY
