#!/usr/bin/env bash
# -j: decode, info and lint give the same bytes on standard output and error, and
# the same exit status, with -j 4 as with -j 1 (one decoder for all the
# captures, so decode's one summary shows the counts add up), on a dozen
# captures (the examples, the test data, pieces of the drive, a compressed
# one) among which a missing one and a directory, which cannot be read.
# report writes the same page bytes, standard error and exit status: its
# captures laid out in time order, a clock step, drops; and a capture given
# again, around one with no lines, stays one capture as in one process.
#   jobs.sh TOOL SOURCE_DIR
set -u
tool=$1 src=$2
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=0
for f in "$src"/examples/drive.log "$src"/examples/drive.jsonl "$src"/examples/oddities.jsonl "$src"/examples/checks/short-drive.jsonl \
         "$src"/tests/tool/data/*.jsonl "$src"/tests/tool/data/*.log; do
  n=$((n + 1)); cp "$f" "$work/$(printf %02d $n)-${f##*/}"
done
head -n 1000 "$src/examples/drive.log" > "$work/20-first.log"
tail -n 1000 "$src/examples/drive.log" > "$work/21-last.log"
printf '{"Id":30900,"HeartBeat":1}\nnot json\n' > "$work/22-small.jsonl"
gzip -c "$src/examples/drive.jsonl" > "$work/23-drive.jsonl.gz"
mkdir "$work/15-a-directory"
caps=("$work"/*)
caps=("${caps[@]:0:6}" "$work/16-missing.log" "${caps[@]:6}")
[ ${#caps[@]} -ge 12 ] || { echo "only ${#caps[@]} captures"; exit 1; }
fail=0
same() {  # NAME ARGS...: -j 1 and -j 4 of aprotocol ARGS...
  local name=$1; shift
  for j in 1 4; do
    run "$@" -j $j "${caps[@]}" > "$work/$name.$j.out" 2> "$work/$name.$j.err"
    echo $? > "$work/$name.$j.rc"
  done
  for part in out err rc; do
    cmp -s "$work/$name.1.$part" "$work/$name.4.$part" || {
      echo "$name: -j 4 differs from -j 1 on $part:"; diff "$work/$name.1.$part" "$work/$name.4.$part" | head -5; fail=1; }
  done
  [ "$(cat "$work/$name.1.rc")" = 1 ] || { echo "$name: exit status $(cat "$work/$name.1.rc"), not 1"; fail=1; }
  grep -q "cannot read $work/16-missing.log" "$work/$name.1.err" || { echo "$name: the missing capture not named"; fail=1; }
}
# NAME CAPTURE...: report -j 1 and -j 4 of the captures
same_page() {
  local name=$1; shift
  for j in 1 4; do
    run report -j $j "$@" -o "$work/$name.$j.html" > /dev/null 2> "$work/$name.$j.err"
    echo $? > "$work/$name.$j.rc"
  done
  for part in html err rc; do
    cmp -s "$work/$name.1.$part" "$work/$name.4.$part" || {
      echo "$name: -j 4 differs from -j 1 on $part:"; diff "$work/$name.1.$part" "$work/$name.4.$part" | head -5 | cut -c 1-300; fail=1; }
  done
  grep -q '<html' "$work/$name.1.html" || { echo "$name: no page"; fail=1; }
}
same decode decode
same decode-text decode --text --id 30409,40106
same info info --json
same info-table info
same_page report "${caps[@]}"
grep -q "cannot read $work/16-missing.log" "$work/report.1.err" || { echo "report: the missing capture not named"; fail=1; }
[ "$(cat "$work/report.1.rc")" = 1 ] || { echo "report: exit status $(cat "$work/report.1.rc"), not 1"; fail=1; }
grep -q 'clock stepped [a-z]* at line' "$work/report.1.html" || { echo "report: no clock step on the page"; fail=1; }
: > "$work/24-empty.log"
same_page again "$work/21-last.log" "$work/24-empty.log" "$work/21-last.log" "$work/20-first.log" "$work/22-small.jsonl"
same lint lint
same lint-json lint --json
[ $fail = 0 ] && echo "-j 4 gives what -j 1 gives: decode, info, report and lint on ${#caps[@]} captures"
exit $fail
