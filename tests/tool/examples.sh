#!/usr/bin/env bash
# The example captures are what examples/make_drive.py writes: run it into a
# scratch directory, with this build's tool making the head unit's texts, and
# compare byte for byte. A builder whose text changed, or an edit to the script
# or to a capture by hand, shows here; regenerate with the script.
#   examples.sh TOOL SOURCE_DIR
set -u
tool=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! python3 "$src/examples/make_drive.py" --tool "$tool" --out "$work" 2> "$work/log"; then
  cat "$work/log"
  echo "make_drive.py failed"
  exit 1
fi
fail=0
for f in drive.jsonl drive.log; do
  if ! cmp -s "$src/examples/$f" "$work/$f"; then
    echo "examples/$f is not what examples/make_drive.py writes; first differences:"
    diff <(cut -c1-160 "$src/examples/$f") <(cut -c1-160 "$work/$f") | head -20
    fail=1
  fi
done
exit $fail
