#!/usr/bin/env bash
# The page never lands on an input, and nothing lands when nothing was read:
#  - -o onto a capture, under its own name, a hard link or a symbolic link,
#    is refused (status 2) before anything is written, and the capture is
#    left as it was;
#  - a link planted where the page's part file once went is not written
#    through;
#  - a report of captures that none could be read writes no page.
#   outputs.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck disable=SC2086  # the emulator may come with its own options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
cd "$work" || exit 1
printf '%s\n' '{"Id":30900,"HeartBeat":1}' '{"Id":30606,"Speed":42}' > d.log
cp d.log d.orig
ln d.log hard.log
ln -s d.log soft.log
for out in d.log ./d.log hard.log soft.log "$work/d.log"; do
  run report d.log -o "$out" 2> err
  status=$?
  [ $status = 2 ] || fail "-o $out: status $status, expected 2"
  grep -q "is a capture (d.log), which it would overwrite" err || fail "-o $out said: $(cat err)"
  cmp -s d.log d.orig || fail "-o $out changed the capture"
done
# standard input as the capture, the page onto the same file
run report - -o d.log < d.log 2> err
[ $? = 2 ] || fail "-o onto the file on standard input was not refused: $(cat err)"
cmp -s d.log d.orig || fail "the capture on standard input was overwritten"

echo precious > precious.txt
ln -s precious.txt page.html.part
run report d.log -o page.html 2> err || fail "report: $(cat err)"
[ "$(cat precious.txt)" = precious ] || fail "the planted link was written through"
grep -q '<html' page.html || fail "no page written"

run report missing.log also-missing.log -o none.html 2> err
status=$?
[ $status = 1 ] || fail "unreadable captures: status $status, expected 1"
[ ! -e none.html ] || fail "a page was written of captures that could not be read"
grep -q "no capture could be read; no page written" err || fail "unreadable captures said: $(cat err)"
echo "outputs: refused onto inputs, written whole, none of nothing"
