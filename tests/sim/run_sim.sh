#!/usr/bin/env bash
# Runs one end-to-end case of the simulator and the reference host.
#   run_sim.sh TOOL PEER CASE_SCRIPT
# The case script runs in a fresh temporary directory with the helpers
# below. Every process runs under timeout(1); however the case ends, the
# processes it started are stopped and the directory, sockets and all, is
# removed. A cross build runs both programs through $APROTOCOL_TOOL_EMULATOR
# (qemu-arm).
set -u
tool=$1
peer=$2
case_script=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
if [ ! -f "$case_script" ]; then
  echo "no case script $3"
  exit 1
fi
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/aprotocol-sim.XXXXXX")
started=()
failures=0
finish() {
  # timeout(1) passes SIGTERM on to the program it runs; a SIGKILL would
  # leave that program running
  for p in "${started[@]}"; do kill -TERM "$p" 2> /dev/null; done
  for _ in $(seq 50); do
    local alive=0
    for p in "${started[@]}"; do kill -0 "$p" 2> /dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for p in "${started[@]}"; do kill -KILL "$p" 2> /dev/null; done
  wait 2> /dev/null
  rm -rf "$work"
}
trap finish EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# start_sim NAME ARGS...: `aprotocol simulate ARGS` in the background, its
# log in NAME.log and its process in $NAME_pid; returns once it listens.
start_sim() {
  local name=$1
  shift
  # shellcheck disable=SC2086  # the emulator may come with its own options
  timeout 60 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate "$@" > "$name.stdout" 2> "$name.log" &
  local pid=$!
  started+=("$pid")
  printf -v "${name}_pid" %s "$pid"
  for _ in $(seq 200); do
    grep -q '^aprotocol simulate: listening on ' "$name.log" 2> /dev/null && return 0
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  fail "$name is not listening"
  return 1
}

# stop_sim NAME: SIGTERM; the simulator must then exit with status 0.
stop_sim() {
  local pidvar="${1}_pid"
  kill -TERM "${!pidvar}"
  wait "${!pidvar}"
  local status=$?
  [ "$status" = 0 ] || fail "$1 exited with status $status"
}

# run_host NAME ARGS... < COMMANDS: `aprotocol host ARGS`, leaving NAME.out,
# NAME.err and NAME.status.
run_host() {
  local name=$1
  shift
  # shellcheck disable=SC2086
  timeout 30 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" host "$@" > "$name.out" 2> "$name.err"
  echo $? > "$name.status"
}

# run_peer ARGS...: the raw peer (sim_peer listen|connect ...).
run_peer() {
  # shellcheck disable=SC2086
  timeout 30 ${APROTOCOL_TOOL_EMULATOR:-} "$peer" "$@"
}

expect_status() {  # NAME WANT
  local got
  got=$(cat "$1.status")
  [ "$got" = "$2" ] || fail "$1 exited with status $got, expected $2"
}
expect_line() {  # FILE LINE: the whole line, as it is
  grep -qxF -- "$2" "$1" || fail "$1 lacks the line: $2"
}
expect_match() {  # FILE REGEX (extended)
  grep -qE -- "$2" "$1" || fail "$1 has no line matching: $2"
}
expect_no_match() {  # FILE REGEX
  ! grep -qE -- "$2" "$1" || fail "$1 has a line matching: $2"
}
expect_count() {  # FILE REGEX N
  local got
  got=$(grep -cE -- "$2" "$1")
  [ "$got" = "$3" ] || fail "$1 has $got lines matching $2, expected $3"
}
expect_gone() {  # PATH
  [ ! -e "$1" ] || fail "$1 is still there"
}

# shellcheck source=/dev/null
source "$case_script" || fail "the case script stopped early"

if [ "$failures" -gt 0 ]; then
  for f in *.log *.err *.out; do
    [ -f "$f" ] || continue
    echo "---- $f (first 60 lines)"
    head -n 60 "$f" | cut -c1-300
  done
  exit 1
fi
exit 0
