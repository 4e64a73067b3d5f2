#!/usr/bin/env bash
# Ctrl-C while the report reads a live capture: the reading ends, the page
# is written of what was read, and the exit status is 130.
#   interrupt.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
feeder=
trap '[ -n "$feeder" ] && kill "$feeder" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkfifo "$work/live"
# shellcheck disable=SC2086  # the emulator may come with its own options
${APROTOCOL_TOOL_EMULATOR:-} "$tool" report "$work/live" -o "$work/page.html" 2> "$work/err" &
report=$!
# three texts, then a source that stays open; the report prints nothing
# while it reads, so the feeder says when it has read them: the pipe is
# empty and the report waits for more (however long a loaded machine, or an
# emulator, took to get there)
python3 - "$work/live" "$report" "$work/read" <<'PY' &
import fcntl, os, sys, termios, time, struct
fifo, pid, flag = sys.argv[1], sys.argv[2], sys.argv[3]
fd = os.open(fifo, os.O_WRONLY)  # once the report has it open
os.write(fd, b'{"Id":30900,"HeartBeat":1}\n{"Id":30606,"Speed":42}\n{"Id":30606,"Speed":43}\n')
def unread():
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
def waiting():  # asleep in a read, not running
    with open("/proc/%s/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "S"
deadline = time.monotonic() + 60
while time.monotonic() < deadline and not (unread() == 0 and waiting()):
    time.sleep(0.05)
open(flag, "w").close()
time.sleep(120)
PY
feeder=$!
for _ in $(seq 1300); do
  [ -e "$work/read" ] && break
  sleep 0.05
done
[ -e "$work/read" ] || fail "the feeder never said the texts were read"
kill -INT "$report"
wait "$report"
status=$?
[ "$status" = 130 ] || fail "exit status $status, expected 130; stderr: $(cat "$work/err")"
grep -q 'interrupted' "$work/err" || fail "stderr does not say it was interrupted: $(cat "$work/err")"
[ -s "$work/page.html" ] || fail "no page written"
grep -q 'data-figure="read">3<' "$work/page.html" || fail "the page does not count the 3 texts read"
[ ! -e "$work/page.html.part" ] || fail "the part file was left behind"
echo PASS
