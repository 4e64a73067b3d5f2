#!/usr/bin/env bash
# decode and report read the example capture compressed each way (gzip, xz,
# zstd, made here by the commands a head unit's rotation uses) with exactly
# the output of the plain file, from the file or standard input, whatever
# the file is called; a file cut short is an input error after the lines
# before the cut; --follow is refused on one before anything is read.
# (live.sh reads a compressed pipe as it comes.)
#   compressed.sh TOOL EXAMPLES_DIR
set -u
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$(cd "$2" && pwd)
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
problem() { echo "$*"; fail=1; }

# Each form in a directory of its own under the plain file's name, so that
# even the names the outputs carry must agree.
forms=(gzip xz zstd)
mkdir plain "${forms[@]}"
cp "$examples/drive.log" plain/drive.log
for form in "${forms[@]}"; do "$form" -q -c plain/drive.log > "$form/drive.log"; done
outputs=(decode.out decode.err decode.status text.out text.err text.status report.html report.err report.status)
for dir in plain "${forms[@]}"; do
  (
    cd "$dir" || exit 1
    run decode drive.log > decode.out 2> decode.err
    echo $? > decode.status
    run decode --text - < drive.log > text.out 2> text.err
    echo $? > text.status
    run report drive.log -o report.html > /dev/null 2> report.err
    echo $? > report.status
  )
done
[ "$(cat plain/decode.status plain/text.status plain/report.status)" = "0
0
0" ] || problem "the plain capture did not read cleanly: $(cat plain/*.err | grep -v '^\[' | head -5)"
for form in "${forms[@]}"; do
  for out in "${outputs[@]}"; do
    cmp -s "plain/$out" "$form/$out" || problem "$form: $out is not the plain capture's: $(diff "plain/$out" "$form/$out" | head -4)"
  done
done

# Cut short: the lines before the cut are decoded (the last one, cut in
# two, may not be), then the error, then the summary; status 1.
for form in "${forms[@]}"; do
  head -c 20000 "$form/drive.log" > cut.log
  run decode cut.log > cut.out 2> cut.err
  status=$?
  [ "$status" = 1 ] || problem "$form cut short: exit status $status, expected 1"
  kept=$(($(wc -l < cut.out) - 1))
  [ "$kept" -gt 100 ] || problem "$form cut short: only $kept lines decoded before the cut"
  cmp -s <(head -n "$kept" cut.out) <(head -n "$kept" plain/decode.out) || problem "$form cut short: the lines before the cut differ from the plain capture's"
  grep -v '^\[' cut.err | grep '^aprotocol: ' | head -2 > cut.said
  grep -qE "^aprotocol: cut\.log: $form data cut short: the file ends at byte 20000, after [0-9]+ lines \([0-9]+ bytes\) of the capture$" cut.said &&
    grep -qE '^aprotocol: [0-9]+ messages read' <(tail -n 1 cut.said) ||
    problem "$form cut short: not the error, then the summary: $(cat cut.said)"
done

# --follow: refused, status 2, before anything is read.
for form in "${forms[@]}"; do
  run decode --follow "$form/drive.log" > follow.out 2> follow.err
  status=$?
  [ "$status" = 2 ] || problem "--follow on $form: exit status $status, expected 2"
  [ ! -s follow.out ] || problem "--follow on $form: decoded $(wc -l < follow.out) lines"
  [ "$(cat follow.err)" = "aprotocol: --follow reads a plain capture as it grows; $form/drive.log is $form-compressed (decode it without --follow)" ] ||
    problem "--follow on $form said: $(cat follow.err)"
done

exit $fail
