#!/usr/bin/env bash
# The report's page follows the records, not the span of their times nor
# the order of the files: two captures in either order give one page but
# for its title, two records 10^11 s apart (the decoder takes no time after the
# year 9999) a small page at once, and many
# long lines a page of bounded size that says what it cut.
#   bounds.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
report() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" report "$@" 2> "$work/err" || fail "report $*: $(cat "$work/err")"; }

speed() { printf '(%s) in {"Id":30606,"Speed":%s}\n' "$@"; }
{ speed 1716013788 10; speed 1716013789 12; printf '(1716013790) in {"Id":30700,"Status":1,"Ret":0}\n'; } > "$work/monday.log"
{ speed 1716111000 30; speed 1716111001 31; printf '(1716111002) in {"Id":30700,"Status":0,"Ret":0}\n'; } > "$work/tuesday.log"
report "$work/tuesday.log" "$work/monday.log" -o "$work/tm.html"
report "$work/monday.log" "$work/tuesday.log" -o "$work/mt.html"
untitled() { sed -e 's#<title>[^<]*</title>##' -e 's#<h1>[^<]*</h1>##' "$1"; }
cmp -s <(untitled "$work/tm.html") <(untitled "$work/mt.html") || fail "the page depends on the order of its captures"
grep -q '"files":\["[^"]*monday.log","[^"]*tuesday.log"\]' "$work/tm.html" || fail "the captures are not in time order"
grep -q '"gap"' "$work/tm.html" || fail "the speed line is drawn across the day between the captures"

{ speed 1 1; speed 100000000001 2; } > "$work/far.log"
timeout 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" report "$work/far.log" -o "$work/far.html" 2> "$work/err" || fail "two records far apart: $(cat "$work/err")"
[ "$(stat -c %s "$work/far.html")" -lt 400000 ] || fail "two records far apart make a page of $(stat -c %s "$work/far.html") bytes"
grep -q 'clock stepped forward at line 2' "$work/far.html" || fail "the step of 10^11 s is not named"

# 6000 search results of 8 KiB: more events than the page lists, each cut
python3 -c '
import json
line = json.dumps({"Id": 30500, "Ret": 0, "Data": [{"PoiName": "<place %d>" % i, "PoiAddr": "x" * 60} for i in range(100)]})
print("\n".join([line] * 6000))' > "$work/long.jsonl"
report "$work/long.jsonl" -o "$work/long.html"
size=$(stat -c %s "$work/long.html")
[ "$size" -lt 15000000 ] || fail "6000 long lines (48 MB) make a page of $size bytes"
grep -q 'Events (<span data-figure="events">5000</span> listed of <span data-figure="events-seen">6000</span>' \
  "$work/long.html" || fail "the page does not say it lists 5000 of 6000 events"
grep -q 'each cut at 600 bytes' "$work/long.html" || fail "the page does not say the events' texts are cut"
echo PASS
