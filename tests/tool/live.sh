#!/usr/bin/env bash
# decode as a live reader: a pipe that pauses between its lines sees each
# delivery before the next line is written (so before the input ends), and
# --follow reads what is appended to a file after it started, until Ctrl-C,
# then prints its summary and exits with 130; a compressed pipe is decoded
# part by part as it comes.
#   live.sh TOOL
set -u
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cd "$work" || exit 1
fail=0
problem() { echo "$*"; fail=1; }

# Waits up to 10 s for a line of FILE to hold TEXT.
wait_for() {  # FILE TEXT
  for _ in $(seq 200); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

lines=(
  '(1716013788.100000) in {"Id":30900,"HeartBeat":1}'
  '(1716013788.200000) out {"Id":40402,"IsGuide":1}'
  '{"Id":30402,"Ret":0}'
  '(1716013788.400000) out {"Id":40402,"IsGuide":"yes"}'
)
seen=(
  '{"line":1,"time":1716013788.100000,"dir":"in","id":30900,"handler":"AProtocolHeartBeatRcv","values":{"heartBeat":1}}'
  '{"line":2,"time":1716013788.200000,"dir":"out","id":40402,"builder":"AProtocolGoHomeReq","members":{"IsGuide":1}}'
  '{"line":3,"id":30402,"handler":"AProtocolGoHomeRcv","values":{"ret":0}}'
  ':4: dropped: not what AProtocolGoHomeReq writes: "IsGuide" is a text, not an integer'
)

# ---- a pipe with pauses
mkfifo in.fifo
${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode < in.fifo > pipe.out 2> pipe.err &
pid=$!
exec 3> in.fifo
for i in "${!lines[@]}"; do
  printf '%s\n' "${lines[$i]}" >&3
  where=pipe.out
  [ "$i" = 3 ] && where=pipe.err
  wait_for "$where" "${seen[$i]}" || problem "pipe: line $((i + 1)) not decoded while the input stays open: ${seen[$i]}"
done
exec 3>&-
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || problem "pipe: exit status $status"
grep -qxF 'aprotocol: 4 messages read, 3 delivered, 1 dropped' pipe.err || problem "pipe: summary: $(cat pipe.err)"

# ---- --follow on a file that grows after the start
printf '%s\n' "${lines[0]}" > grows.log
# started directly, so that $! is the tool and Ctrl-C reaches it
${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode --follow grows.log > follow.out 2> follow.err &
pid=$!
wait_for follow.out "${seen[0]}" || problem "follow: the first line is not decoded"
printf '%s\n' "${lines[1]}" >> grows.log
wait_for follow.out "${seen[1]}" || problem "follow: an appended line is not decoded"
# a line appended in two writes is decoded once, whole
printf '%s' '{"Id":30402,' >> grows.log
sleep 0.3
printf '%s\n' '"Ret":0}' >> grows.log
wait_for follow.out "${seen[2]}" || problem "follow: a line written in two parts is not decoded whole"
printf '%s\n' "${lines[3]}" >> grows.log
wait_for follow.err "grows.log${seen[3]}" || problem "follow: an appended drop is not reported"
grep -q 'dropped: not JSON' follow.err && problem "follow: half a line was decoded: $(cat follow.err)"
# a file cut short (a log rotated in place) is read again from its start,
# without the half line it held
printf '%s' '{"Id":30900,' >> grows.log
sleep 0.3
: > grows.log
printf '%s\n' '{"Id":30900,"HeartBeat":9}' >> grows.log
wait_for follow.err "grows.log: file truncated" || problem "follow: a truncated file is not noticed"
wait_for follow.out '{"line":1,"id":30900,"handler":"AProtocolHeartBeatRcv","values":{"heartBeat":9}}' ||
  problem "follow: the truncated file's new first line is not decoded as line 1: $(tail -n 2 follow.out)"
kill -INT "$pid"
wait "$pid"
status=$?
pid=
[ "$status" = 130 ] || problem "follow: exit status $status after Ctrl-C, expected 130"
grep -qxF 'aprotocol: 5 messages read, 4 delivered, 1 dropped' follow.err || problem "follow: summary: $(cat follow.err)"
[ "$(grep -c . follow.out)" = 4 ] || problem "follow: expected 4 output lines: $(cat follow.out)"

# ---- --follow as tail -F: a file rewritten in place to the same size, one
# replaced under its name, and one that does not exist yet
${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode --follow late.log > late.out 2> late.err &
pid=$!
wait_for late.err "late.log does not exist yet; waiting for it" || problem "follow: a missing file is not waited for: $(cat late.err)"
printf '%s\n' '{"Id":30900,"HeartBeat":1}' > late.log
wait_for late.out '"values":{"heartBeat":1}}' || problem "follow: the late file's line is not decoded"
sleep 0.3
printf '%s\n' '{"Id":30900,"HeartBeat":2}' > late.log  # the same size, written anew
wait_for late.err "late.log: file truncated or rewritten" || problem "follow: a rewritten file is not noticed: $(cat late.err)"
wait_for late.out '"values":{"heartBeat":2}}' || problem "follow: the rewritten file's line is not decoded"
printf '%s\n' '{"Id":30900,"HeartBeat":3}' '{"Id":30900,"HeartBeat":4}' > new.log
mv new.log late.log
wait_for late.err "late.log: replaced by a new file" || problem "follow: a replaced file is not noticed: $(cat late.err)"
wait_for late.out '{"line":2,"id":30900,"handler":"AProtocolHeartBeatRcv","values":{"heartBeat":4}}' ||
  problem "follow: the new file is not read from its start: $(cat late.out)"
kill -INT "$pid"
wait "$pid"
status=$?
pid=
[ "$status" = 130 ] || problem "follow: exit status $status after Ctrl-C, expected 130"
[ "$(grep -c . late.out)" = 4 ] || problem "follow: expected 4 output lines: $(cat late.out)"

# ---- a compressed pipe that pauses after each part (gzip member, xz
# stream, zstd frame): everything a part holds is decoded while the pipe
# stays open, even a part of more lines than the line reader holds at once
beats() { for i in $(seq "$1" "$2"); do echo "{\"Id\":30900,\"HeartBeat\":$i}"; done; }
for form in gzip xz zstd; do
  rm -f in.fifo
  mkfifo in.fifo
  ${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode < in.fifo > pipe.out 2> pipe.err &
  pid=$!
  exec 3> in.fifo
  beats 1 4000 | "$form" -q -c >&3
  wait_for pipe.out '"values":{"heartBeat":4000}' || problem "$form pipe: the first part's last line not decoded while the pipe stays open ($(wc -l < pipe.out) lines)"
  beats 4001 4001 | "$form" -q -c >&3
  wait_for pipe.out '"values":{"heartBeat":4001}' || problem "$form pipe: the second part not decoded while the pipe stays open"
  exec 3>&-
  wait "$pid"
  status=$?
  pid=
  [ "$status" = 0 ] || problem "$form pipe: exit status $status: $(grep -v '^\[' pipe.err | head -3)"
done

# ---- --follow takes one file
run decode --follow > /dev/null 2> usage.err
status=$?
[ "$status" = 2 ] || problem "follow without FILE: exit status $status, expected 2"
grep -q 'exactly one FILE' usage.err || problem "follow without FILE: $(cat usage.err)"
exit $fail
