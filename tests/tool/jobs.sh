#!/usr/bin/env bash
# -j: decode, info and lint give the same bytes on standard output and error, and
# the same exit status, with -j 4 as with -j 1 (one decoder for all the
# captures, so decode's one summary shows the counts add up), on a dozen
# captures (the examples, the test data, pieces of the drive) among which a
# missing one and a directory, which cannot be read.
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
same decode decode
same decode-text decode --text --id 30409,40106
same info info --json
same info-table info
same lint lint
same lint-json lint --json
[ $fail = 0 ] && echo "-j 4 gives what -j 1 gives: decode, info and lint on ${#caps[@]} captures"
exit $fail
