# The example suite of examples/checks as the README's CI recipe runs it,
# its drive slowed down (below): the head unit of head-unit.commands passes
# every step; one that asks the way home without guidance, then again with
# it too late, fails the two steps that say so, in the exit status and in
# the JUnit report.
# The drive comes at 2 texts a second instead of 10: the script waits for
# one request and then the next, and a wait counts only what came after the
# last one ended, so a host slowed down by a loaded machine for more than
# the gap between the two would miss the second.
checks=$examples/checks
sed -e 's/"rate": 10}$/"rate": 2}/' "$checks/checks.jsonl" > checks.jsonl
grep -q '"rate": 2}$' checks.jsonl || fail "the example's stream line is not as this case expects"
cp "$checks/short-drive.jsonl" .
while IFS='|' read -r name edit status failures; do
  sed -e "$edit" "$checks/head-unit.commands" > "$name.commands"
  run_once "$name" checks.jsonl --retry 10 || return
  expect_status "$name" "$status"
  python3 - "$name.xml" "$failures" <<'PY' || fail "$name.xml: not the report expected"
import sys, xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot().find("testsuite")
failed = sorted(c.get("name") for c in suite.iter("testcase") if c.find("failure") is not None)
want = sorted(n for n in sys.argv[2].split(";") if n)
assert suite.get("tests") == "4" and failed == want, (suite.get("tests"), failed)
PY
done <<'TABLE'
passes|s/^# A head unit/&/|0|
fails|s/^build GoHomeReq 1$/build GoHomeReq 0/; s/^sleep 5$/sleep 6\nbuild GoHomeReq 1\nsleep 5/|1|line 24: asks the way home, with guidance;line 25: sends no request twice
TABLE
expect_status passeshost 0
expect_line passes.log 'host 1: steps through: 4 steps: 4 passed, 0 failed'
expect_match fails.log '^host 1: step 3 \(line 24\) asks the way home, with guidance: failed after 10\.[0-9]+ s: nothing matched in 10\.00 s; GoHomeReq came 1 time, never so; the closest: 40402 IsGuide=0 \(not 1\)$'
expect_match fails.log '^host 1: step 4 \(line 25\) sends no request twice: failed after .* s: 40402 came after .* s: \{"Id":40402,"IsGuide":1\}$'
