#!/usr/bin/env bash
# Colour as a person sees it: on a pseudo-terminal (script(1)) identifiers,
# drops, failures and the library's log lines are painted; in a pipe, in a
# file, with NO_COLOR, with TERM=dumb or --color=never there is no escape
# byte at all; --color=always paints a pipe too.
#   colour.sh TOOL
set -u
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
esc=$'\033'
# shellcheck disable=SC2086  # a cross build's emulator may come with options
cmd="${APROTOCOL_TOOL_EMULATOR:-} $tool"
printf '%s\n' '{"Id":30900,"HeartBeat":1}' '{"Id":30800}' '{"Id":31002,"SoftVer":"3"}' > in.jsonl

# on_tty ENV... -- ARGS...: the tool on a pseudo-terminal, both streams as
# the terminal shows them (CR LF turned back into LF)
on_tty() {
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  env "${envs[@]}" script -q -e -c "$cmd $* < in.jsonl" /dev/null | tr -d '\r'
}
want() {  # NAME FILE LINE: the whole line must be there
  grep -qxF -- "$3" "$2" || { echo "FAIL: $1: no line: $3" | cat -v; cat -v "$2" | head -20; fail=1; }
}
plain() {  # NAME FILE: no escape byte
  if grep -q "$esc" "$2"; then
    echo "FAIL: $1: an escape byte:"
    cat -v "$2" | head -10
    fail=1
  fi
}

on_tty TERM=xterm -- decode --text --log-level 8 > tty.out
want "terminal" tty.out "1: ${esc}[1;36m30900${esc}[0m AProtocolHeartBeatRcv heartBeat=1"
want "terminal" tty.out "<stdin>:2: ${esc}[1;33mdropped:${esc}[0m no handler for the identifier 30800"
grep -qF "${esc}[1;31m[8]${esc}[0m ${esc}[2mfunc/AProtocolSysInfo.cpp:" tty.out ||
  { echo "FAIL: terminal: the level-8 log line is not painted"; cat -v tty.out; fail=1; }
want "terminal" tty.out "  ${esc}[1;33mdropped${esc}[0m        1  no handler for the identifier"
on_tty TERM=xterm -- build KeyWordSearchReq 5 > tty-error.out
grep -qF "${esc}[1;31maprotocol: info: the argument must be a JSON object" tty-error.out ||
  { echo "FAIL: terminal: the error is not painted"; cat -v tty-error.out; fail=1; }

# lint's findings, as compilers paint theirs
on_tty TERM=xterm -- lint - > tty-lint.out
want "terminal, lint" tty-lint.out "<stdin>:2: ${esc}[1;31merror:${esc}[0m no handler for the identifier 30800 [drop]"
printf '%s\n' '{"Id":30606,"Speed":"80"}' > in.jsonl
on_tty TERM=xterm -- lint - > tty-lint-warning.out
want "terminal, lint" tty-lint-warning.out "<stdin>:1: ${esc}[1;35mwarning:${esc}[0m \"Speed\" is a text; read as the number 80 [type]"
printf '%s\n' '{"Id":30900,"HeartBeat":1}' '{"Id":30800}' '{"Id":31002,"SoftVer":"3"}' > in.jsonl

# the reference host's failures
on_tty TERM=xterm -- host --connect "$work/nobody.sock" > tty-host.out
grep -qF "${esc}[1;31maprotocol host: cannot connect to unix:$work/nobody.sock: " tty-host.out ||
  { echo "FAIL: terminal: the host's failure is not painted"; cat -v tty-host.out; fail=1; }

# JSON lines are for programs: never painted
on_tty TERM=xterm -- decode > tty-json.out
want "terminal, JSON" tty-json.out '{"line":1,"id":30900,"handler":"AProtocolHeartBeatRcv","values":{"heartBeat":1}}'

# no colour where it is not wanted, even on a terminal
on_tty TERM=xterm NO_COLOR=1 -- decode --text > no-color.out
on_tty TERM=dumb -- decode --text > dumb.out
on_tty TERM=xterm -- --color=never decode --text > never.out
for f in no-color dumb never; do
  plain "$f" "$f.out"
  want "$f" "$f.out" '1: 30900 AProtocolHeartBeatRcv heartBeat=1'
done
# NO_COLOR set but empty does not count
on_tty TERM=xterm NO_COLOR= -- decode --text > empty-no-color.out
want "NO_COLOR empty" empty-no-color.out "1: ${esc}[1;36m30900${esc}[0m AProtocolHeartBeatRcv heartBeat=1"

# pipes and files: nothing, unless asked for
TERM=xterm $cmd decode --text < in.jsonl 2>&1 | cat > pipe.out
TERM=xterm $cmd decode --text < in.jsonl > file.out 2> file.err
plain "pipe" pipe.out
plain "file" file.out
plain "file (stderr)" file.err
want "pipe" pipe.out '1: 30900 AProtocolHeartBeatRcv heartBeat=1'
TERM=xterm NO_COLOR=1 $cmd --color=always decode --text < in.jsonl 2>&1 | cat > always.out
want "always" always.out "1: ${esc}[1;36m30900${esc}[0m AProtocolHeartBeatRcv heartBeat=1"
# after the command's name as well
TERM=xterm $cmd decode --color=always --text < in.jsonl 2>&1 | cat > always-after.out
want "always after the name" always-after.out "1: ${esc}[1;36m30900${esc}[0m AProtocolHeartBeatRcv heartBeat=1"
on_tty TERM=xterm -- decode --color=never --text > never-after.out
plain "never after the name" never-after.out

# a mistyped mode is a usage error
$cmd --color=sometimes decode < in.jsonl > /dev/null 2> bad.err
[ $? = 2 ] || { echo "FAIL: --color=sometimes is not a usage error"; fail=1; }
exit $fail
