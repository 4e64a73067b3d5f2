#!/usr/bin/env bash
# Runs the tool for one case directory and compares what it printed.
#   run_case.sh TOOL CASE_DIR [EXPECTED_STDOUT]
# CASE_DIR holds: args (one argument per line), and optionally stdin,
# stdout, stderr (expected texts; absent means empty) and status (expected
# exit code, 0 when absent). Instead of stdout, stdout.lines lists lines that
# must each appear whole in the output, for long listings. The tool runs in tests/tool/data, so captures
# are named relative to it. Library log lines are compared without their
# source line numbers, which move whenever the library's sources change.
# A cross build runs the tool through $APROTOCOL_TOOL_EMULATOR (qemu-arm).
set -u
tool=$1
case_dir=$2
expected_stdout=${3:-$case_dir/stdout}
data_dir=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t args < "$case_dir/args"
stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin=$case_dir/stdin
# shellcheck disable=SC2086  # the emulator may come with its own options
(cd "$data_dir" && ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "${args[@]}" < "$stdin" > "$work/stdout" 2> "$work/stderr")
status=$?

want_status=0
[ -f "$case_dir/status" ] && want_status=$(cat "$case_dir/status")
fail=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  fail=1
fi
normalise() { sed -E 's/^(\[[0-9]+\] [^ :]+):[0-9]+ /\1:N /' "$1"; }
streams="stdout stderr"
if [ -f "$case_dir/stdout.lines" ]; then
  streams=stderr
  while IFS= read -r want_line; do
    if ! grep -qxF -- "$want_line" "$work/stdout"; then
      echo "missing from stdout: $want_line"
      fail=1
    fi
  done < "$case_dir/stdout.lines"
fi
for stream in $streams; do
  want=/dev/null
  if [ "$stream" = stdout ]; then
    [ -f "$expected_stdout" ] && want=$expected_stdout
  else
    [ -f "$case_dir/stderr" ] && want=$case_dir/stderr
  fi
  if ! diff -u --label "expected $stream" --label "actual $stream" <(normalise "$want") <(normalise "$work/$stream"); then
    fail=1
  fi
done
exit $fail
