#!/usr/bin/env bash
# The example captures are what examples/make_drive.py writes: run it into a
# scratch directory, with this build's tool making the head unit's texts, and
# compare byte for byte. A builder whose text changed, or an edit to the script
# or to a capture by hand, shows here; regenerate with the script.
# The drive decodes without a drop, both ways; oddities.jsonl gives, text by
# text, the drop its comment names, and nothing else.
#   examples.sh TOOL SOURCE_DIR
set -u
tool=$(realpath "$1")
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! python3 "$src/examples/make_drive.py" --tool "$tool" --out "$work" 2> "$work/log"; then
  cat "$work/log"
  echo "make_drive.py failed"
  exit 1
fi
fail=0
for f in drive.jsonl drive.log oddities.jsonl; do
  if ! cmp -s "$src/examples/$f" "$work/$f"; then
    echo "examples/$f is not what examples/make_drive.py writes; first differences:"
    diff <(cut -c1-160 "$src/examples/$f") <(cut -c1-160 "$work/$f") | head -20
    fail=1
  fi
done
cd "$src/examples" || exit 1
# shellcheck disable=SC2086  # the emulator is a list of words
for f in drive.jsonl drive.log; do
  ${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode "$f" > /dev/null 2> "$work/drive.err"
  if ! grep -Eq '^aprotocol: ([0-9]+) messages read, \1 delivered, 0 dropped$' "$work/drive.err"; then
    echo "examples/$f has a drop; a drive's oddity belongs in examples/oddities.jsonl:"
    grep -v '^  delivered' "$work/drive.err" | head -5
    fail=1
  fi
done
# the comments' "# dropped: REASON" just above each text, as decode words it
awk '/^# dropped: /{reason=substr($0, 3); next} /^#|^$/{next} {print "oddities.jsonl:" NR ": " reason; reason="(no comment)"}' \
  oddities.jsonl > "$work/named"
# shellcheck disable=SC2086
${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode oddities.jsonl 2>&1 >/dev/null | grep ': dropped: ' > "$work/given"
if [ ! -s "$work/named" ] || ! diff "$work/named" "$work/given"; then
  echo "examples/oddities.jsonl: decode's drops (>) are not the ones its comments name (<)"
  fail=1
fi
exit $fail
