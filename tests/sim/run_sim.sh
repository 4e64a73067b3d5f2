#!/usr/bin/env bash
# Runs one end-to-end case of the simulator and the reference host.
#   run_sim.sh TOOL PEER CASE_SCRIPT
# The case script runs in a fresh temporary directory with the helpers
# below. Every process has a time limit; however the case ends, the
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
  [ -n "${watchdog:-}" ] && kill "$watchdog" 2> /dev/null
  # bounded passes SIGTERM on to the program it runs (a SIGKILL would leave
  # that program running); the simulators take it themselves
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

# bounded SECONDS COMMAND...: timeout(1) that stops COMMAND alone, with one
# SIGTERM (and a SIGKILL 5 s later). Without --foreground it would also
# signal the process group and send SIGCONT, and a SIGCONT that comes while
# a sanitizer's leak check stops the exiting process cancels that stop and
# leaves the process spinning for ever.
bounded() {
  local seconds=$1
  shift
  timeout --foreground -k 5 "$seconds" "$@"
}

# start_sim NAME ARGS...: `aprotocol simulate ARGS` in the background, its
# log in NAME.log and its process in $NAME_pid; returns once it listens.
# Not under timeout(1): stop_sim signals it itself, and the watchdog below
# and the clean-up bound it.
start_sim() {
  local name=$1
  shift
  # shellcheck disable=SC2086  # the emulator may come with its own options
  ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate "$@" > "$name.stdout" 2> "$name.log" &
  local pid=$!
  started+=("$pid")
  printf -v "${name}_pid" %s "$pid"
  for _ in $(seq 400); do
    grep -q '^aprotocol simulate: listening on ' "$name.log" 2> /dev/null && return 0
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  fail "$name is not listening"
  return 1
}

# stop_sim NAME: SIGTERM; the simulator must then exit with status 0
# within 20 s. end_sim NAME: the same, for one that ends by itself.
# wait_sim NAME: until the process in $NAME_pid ends (a simulator that
# ends by itself with its verdict, --once; a host sent a signal), killed
# after 20 s; leaves NAME.status.
stop_sim() {
  local pidvar="${1}_pid"
  kill -TERM "${!pidvar}"
  end_sim "$1"
}
wait_sim() {
  local pidvar="${1}_pid"
  for _ in $(seq 200); do
    kill -0 "${!pidvar}" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "${!pidvar}" 2> /dev/null; then
    fail "$1 did not stop"
    kill -KILL "${!pidvar}"
  fi
  wait "${!pidvar}"
  echo $? > "$1.status"
}
end_sim() {
  wait_sim "$1"
  local status
  status=$(cat "$1.status")
  [ "$status" = 0 ] || fail "$1 exited with status $status"
}

# run_once NAME SCENARIO [HOST ARGS...]: `simulate --once --junit NAME.xml`
# with SCENARIO against the reference host running NAME.commands (with the
# ARGS); leaves NAME.log, NAME.xml and NAME.status of the simulator, and
# NAMEhost.out, .err and .status of the host.
run_once() {
  local name=$1 scenario=$2
  shift 2
  start_sim "$name" --listen "$PWD/nav.sock" --scenario "$scenario" --once --junit "$name.xml" || return 1
  run_host "${name}host" --connect "$PWD/nav.sock" "$@" < "$name.commands"
  wait_sim "$name"
}

# run_host NAME ARGS... < COMMANDS: `aprotocol host ARGS`, leaving NAME.out,
# NAME.err and NAME.status.
run_host() {
  local name=$1
  shift
  # shellcheck disable=SC2086
  bounded 30 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" host "$@" > "$name.out" 2> "$name.err"
  echo $? > "$name.status"
}

# start_peer NAME ARGS...: the raw peer (sim_peer listen|connect ...) in
# the background, leaving NAME.out and NAME.perr; wait_peer NAME: it must
# end with status 0. (60 s: a flood's 20000 answers, read under an emulator
# on a loaded machine, take more than half of that.)
start_peer() {
  local name=$1
  shift
  # shellcheck disable=SC2086
  bounded 60 ${APROTOCOL_TOOL_EMULATOR:-} "$peer" "$@" > "$name.out" 2> "$name.perr" &
  local pid=$!
  started+=("$pid")
  printf -v "${name}_pid" %s "$pid"
}
wait_peer() {
  local pidvar="${1}_pid"
  wait "${!pidvar}"
  local status=$?
  [ "$status" = 0 ] || fail "the raw peer $1 ended with status $status"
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
# wait_for FILE REGEX [COUNT]: until COUNT lines of FILE (1) match REGEX
# (extended), for what another process writes when it gets there; fails
# after 20 s, which only a hung process takes even on a loaded machine.
wait_for() {
  local want=${3:-1} _
  for _ in $(seq 400); do
    [ "$(grep -acE -- "$2" "$1" 2> /dev/null)" -ge "$want" ] 2> /dev/null && return 0
    sleep 0.05
  done
  fail "$1 never had $want lines matching: $2"
  return 1
}

# A case that hangs fails with its logs before ctest's own limit strikes
# (bash acts on the signal once the command in the foreground has ended,
# which bounded limits to 30 s).
(
  for _ in $(seq 800); do
    sleep 0.1
    kill -0 $$ || exit 0
  done
  kill -USR1 $$
) > /dev/null 2>&1 &
watchdog=$!
trap 'fail "the case took longer than 80 s"; dump; exit 1' USR1

dump() {
  for f in *.log *.err *.perr *.out; do
    [ -f "$f" ] || continue
    echo "---- $f (first 60 lines)"
    head -n 60 "$f" | cut -c1-300
  done
}

# shellcheck source=/dev/null
source "$case_script" || fail "the case script stopped early"
kill "$watchdog" 2> /dev/null

if [ "$failures" -gt 0 ]; then
  dump
  exit 1
fi
exit 0
