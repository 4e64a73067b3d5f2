#!/usr/bin/env bash
# Ctrl-C while the report reads a live capture: the reading ends, the page
# is written of what was read, and the exit status is 130.
#   interrupt.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
feeder=
trap '[ -n "$feeder" ] && kill "$feeder" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkfifo "$work/live"
# three texts, then a source that stays open
{ printf '{"Id":30900,"HeartBeat":1}\n{"Id":30606,"Speed":42}\n{"Id":30606,"Speed":43}\n'; exec sleep 60; } > "$work/live" &
feeder=$!
# shellcheck disable=SC2086  # the emulator may come with its own options
${APROTOCOL_TOOL_EMULATOR:-} "$tool" report "$work/live" -o "$work/page.html" 2> "$work/err" &
report=$!
# the report prints nothing while it reads: give it time to read the three
# (longer under an emulator)
sleep "$([ -n "${APROTOCOL_TOOL_EMULATOR:-}" ] && echo 6 || echo 2)"
kill -INT "$report"
wait "$report"
status=$?
[ "$status" = 130 ] || fail "exit status $status, expected 130; stderr: $(cat "$work/err")"
grep -q 'interrupted' "$work/err" || fail "stderr does not say it was interrupted: $(cat "$work/err")"
[ -s "$work/page.html" ] || fail "no page written"
grep -q 'data-figure="read">3<' "$work/page.html" || fail "the page does not count the 3 texts read"
[ ! -e "$work/page.html.part" ] || fail "the part file was left behind"
echo PASS
