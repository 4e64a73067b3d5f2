#!/usr/bin/env bash
# Every outbound row of the catalogue, built from the command line with
# plain values of the types its help names (0 for numbers, a short text, {}
# for a record): each must give a message whose "Id" is one of its builder's
# identifiers.
#   every_builder.sh TOOL
set -u
tool=$1
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
fail=0
count=0
while read -r id dir builder _; do
  [ "$dir" = out ] || continue
  count=$((count + 1))
  args=()
  in_args=0
  while IFS= read -r line; do
    case $line in
      "Arguments, in the builder's order:") in_args=1; continue ;;
    esac
    [ $in_args = 1 ] || continue
    case $line in
      "  "[A-Z]*)
        type=$(sed -E 's/^  [A-Z_]+ +//' <<< "$line")
        case $type in
          JSON*) args+=("{}") ;;
          text*) args+=("x") ;;
          *) args+=("0") ;;
        esac ;;
    esac
  done < <(run build "$builder" --help)
  ids=$(run list | awk -v b="$builder" '$2 == "out" && $3 == b { print $1 }')
  out=$(run build "$builder" "${args[@]}" 2>&1)
  got=$(grep -oE '^\{ ?"Id": ?-?[0-9]+' <<< "$out" | grep -oE -- '-?[0-9]+$')
  if [ -z "$got" ] || ! grep -qx -- "$got" <<< "$ids"; then
    echo "$id $builder ${args[*]}: $out"
    fail=1
  fi
done < <(run list)
[ "$count" -gt 0 ] || { echo "no outbound rows listed"; fail=1; }
exit $fail
