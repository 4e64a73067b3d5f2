#!/usr/bin/env bash
# decode and signals: a reader that closes the pipe early ends decode at
# once and quietly; Ctrl-C (SIGINT) ends it with its summary and status 130,
# and lint too, with the findings that came before it.
#   signals.sh TOOL
set -u
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }

# Ctrl-C to the tool started as $pid, reading the pipe open on 3; its
# status in $status.
interrupt() {
  kill -INT "$pid"
  timeout 20 "$BASH" -c 'while kill -0 '"$pid"' 2> /dev/null; do sleep 0.05; done'
  wait "$pid"
  status=$?
  pid=
  exec 3>&-
}

# a capture far longer than any pipe buffer, of texts that are all delivered
yes '{"Id":30900,"HeartBeat":1}' | head -n 200000 > big.jsonl
for form in "" --text; do
  # shellcheck disable=SC2086
  first=$(timeout 60 "$BASH" -c 'set -o pipefail; "$@" 2> err | head -n 1' _ \
            ${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode $form big.jsonl)
  status=$?
  case $form in
    "") want='{"line":1,"id":30900,"handler":"AProtocolHeartBeatRcv","values":{"heartBeat":1}}' ;;
    *) want='1: 30900 AProtocolHeartBeatRcv heartBeat=1' ;;
  esac
  [ "$first" = "$want" ] || { echo "FAIL: decode $form | head -n 1 printed: $first"; fail=1; }
  # killed by SIGPIPE as a program that does not handle it: 141, nothing said
  [ "$status" = 141 ] || { echo "FAIL: decode $form | head: status $status, want 141"; fail=1; }
  if [ -s err ]; then
    echo "FAIL: decode $form | head wrote on standard error:"
    head -n 5 err
    fail=1
  fi
done

# Ctrl-C while decode waits for more input: the summary of what came, 130
mkfifo in
# shellcheck disable=SC2086
${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode --text < in > out 2> err &
pid=$!
exec 3> in
echo '{"Id":30900,"HeartBeat":1}' >&3
echo '{"Id":30800}' >&3
for _ in $(seq 400); do
  grep -q '^1: 30900' out 2> /dev/null && grep -q '30800' err 2> /dev/null && break
  sleep 0.05
done
interrupt
[ "$status" = 130 ] || { echo "FAIL: decode after SIGINT: status $status, want 130"; fail=1; }
want='aprotocol: interrupted
aprotocol: 2 messages read, 1 delivered, 1 dropped
  delivered      1  AProtocolHeartBeatRcv
  dropped        1  no handler for the identifier'
got=$(grep -v '^<stdin>:' err)
[ "$got" = "$want" ] || { echo "FAIL: decode after SIGINT wrote:"; cat err; fail=1; }

# lint: each finding as its text comes; Ctrl-C, the summary of what came, 130
rm -f in out err
mkfifo in
# shellcheck disable=SC2086
${APROTOCOL_TOOL_EMULATOR:-} "$tool" lint - < in > out 2> err &
pid=$!
exec 3> in
echo '{"Id":30606,"Speed":"80"}' >&3
echo '{"Id":30800}' >&3
for _ in $(seq 400); do
  [ "$(wc -l < out 2> /dev/null)" = 2 ] && break
  sleep 0.05
done
interrupt
[ "$status" = 130 ] || { echo "FAIL: lint after SIGINT: status $status, want 130"; fail=1; }
want='<stdin>:1: warning: "Speed" is a text; read as the number 80 [type]
<stdin>:2: error: no handler for the identifier 30800 [drop]'
[ "$(cat out)" = "$want" ] || { echo "FAIL: lint before SIGINT printed:"; cat out; fail=1; }
want='aprotocol: interrupted
aprotocol: 2 texts read, 2 with findings: 2 findings
  type                  1
  drop                  1'
[ "$(cat err)" = "$want" ] || { echo "FAIL: lint after SIGINT wrote:"; cat err; fail=1; }
exit $fail
