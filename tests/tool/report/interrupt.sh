#!/usr/bin/env bash
# Ctrl-C while the report reads live captures: the reading ends, the page
# is written of what was read, and the exit status is 130. Once with one
# capture, read by the report's own process, and once with -j 2 and two
# captures, each read by a process of its own, which the report hands the
# signal on to.
#   interrupt.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
feeder=
trap '[ -n "$feeder" ] && kill "$feeder" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# NAME TEXTS ARGS...: the report of ARGS, which name the fifos in
# $work/NAME/, each fed three texts, interrupted once they are read; TEXTS:
# the texts the page must count.
interrupted() {
  local name=$1 texts=$2; shift 2
  # shellcheck disable=SC2086  # the emulator may come with its own options
  ${APROTOCOL_TOOL_EMULATOR:-} "$tool" report "$@" -o "$work/$name.html" 2> "$work/$name.err" &
  local report=$!
  # three texts into each, then sources that stay open; the report prints
  # nothing while it reads, so the feeder says when they are read: the pipes
  # are empty and every process of the report waits (however long a loaded
  # machine, or an emulator, took to get there)
  python3 - "$report" "$work/$name.read" "$work/$name"/* <<'PY' &
import fcntl, os, sys, termios, time, struct
pid, flag, fifos = sys.argv[1], sys.argv[2], sys.argv[3:]
fds = [os.open(f, os.O_WRONLY) for f in fifos]  # once the report has them open
for fd in fds:
    os.write(fd, b'{"Id":30900,"HeartBeat":1}\n{"Id":30606,"Speed":42}\n{"Id":30606,"Speed":43}\n')
def unread(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
def processes(p):  # the report and the processes it started
    try:
        with open("/proc/%s/task/%s/children" % (p, p)) as f:
            children = f.read().split()
    except OSError:
        children = []
    return [p] + [q for c in children for q in processes(c)]
def asleep(p):  # in a read or a wait, not running
    try:
        with open("/proc/%s/stat" % p) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except OSError:
        return False
deadline = time.monotonic() + 60
while time.monotonic() < deadline and not (all(unread(fd) == 0 for fd in fds) and all(map(asleep, processes(pid)))):
    time.sleep(0.05)
open(flag, "w").close()
time.sleep(120)
PY
  feeder=$!
  for _ in $(seq 1300); do
    [ -e "$work/$name.read" ] && break
    sleep 0.05
  done
  [ -e "$work/$name.read" ] || fail "$name: the feeder never said the texts were read"
  kill -INT "$report"
  wait "$report"
  local status=$?
  kill "$feeder" 2>/dev/null
  feeder=
  [ "$status" = 130 ] || fail "$name: exit status $status, expected 130; stderr: $(cat "$work/$name.err")"
  grep -q 'interrupted' "$work/$name.err" || fail "$name: stderr does not say it was interrupted: $(cat "$work/$name.err")"
  [ -s "$work/$name.html" ] || fail "$name: no page written"
  grep -q "data-figure=\"read\">$texts<" "$work/$name.html" || fail "$name: the page does not count the $texts texts read"
  [ ! -e "$work/$name.html.part" ] || fail "$name: the part file was left behind"
}
mkdir "$work/one" "$work/two"
mkfifo "$work/one/live" "$work/two/a" "$work/two/b"
interrupted one 3 "$work/one/live"
interrupted two 6 -j 2 "$work/two/a" "$work/two/b"
echo PASS
