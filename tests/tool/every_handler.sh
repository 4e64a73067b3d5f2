#!/usr/bin/env bash
# Every inbound identifier of the catalogue, decoded from its smallest text
# ({"Id":N}, plus the one member it needs where it needs one): each must be
# printed as one delivery by its receive handler.
#   every_handler.sh TOOL
set -u
tool=$1
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
fail=0
count=0
while IFS= read -r row; do
  id=$(grep -oE '^  \{"id":[0-9]+' <<< "$row" | grep -oE '[0-9]+$') || continue
  handler=$(grep -oE '"handler":"[A-Za-z]+"' <<< "$row" | cut -d'"' -f4)
  needs=$(grep -oE '"needs":"[A-Za-z]+"' <<< "$row" | cut -d'"' -f4)
  text="{\"Id\":$id${needs:+,\"$needs\":1}}"
  count=$((count + 1))
  out=$(printf '%s\n' "$text" | run decode 2>/dev/null)
  if [ "$(printf '%s\n' "$out" | grep -c .)" != 1 ] ||
     ! grep -qF "{\"line\":1,\"id\":$id,\"handler\":\"$handler\",\"values\":{" <<< "$out"; then
    echo "$text: expected one delivery by $handler, got: $out"
    fail=1
  fi
done < <(run list --json | grep '"direction":"inbound"')
[ "$count" -gt 0 ] || { echo "no inbound rows listed"; fail=1; }
exit $fail
