#!/usr/bin/env bash
# The options the tool lists in --help, read from the tool as it is built
# today, against the man page and the README:
#  - each command's options are defined in that command's section of the
#    man page (# DECODE for decode, # OPTIONS for the tool's own), and the
#    section defines no option that --help lacks;
#  - each command's line of the man page's SYNOPSIS names every option of
#    its --help (by one of its names; -h and --help aside) and none that
#    --help lacks;
#  - every option is named somewhere in the README;
#  - every option that takes a value and is not required says its default.
# Every command --help lists must have its man section.
#   options_documented.sh TOOL MAN_SOURCE README
set -u
tool=$1 man=$2 readme=$3
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
fail=0
problem() { echo "$*"; fail=1; }

# The entries of one --help text, one per line: NAMES<TAB>VALUE<TAB>TEXT,
# NAMES the option's names (-q --quiet), VALUE "value", "required" or
# "flag", TEXT its description on one line. An entry starts with a line of
# two blanks and a dash; the lines after it, indented deeper, continue it.
entries() {
  awk '
    function flush() { if (names != "") print names "\t" kind "\t" text; names = "" }
    /^  -/ {
      flush()
      line = substr($0, 3)
      split(line, parts, /   +|\t/)          # the name column, then the text
      head = parts[1]; text = substr(line, length(head) + 1)
      n = split(head, words, " ")
      names = words[1]; gsub(",", " ", names)
      kind = "flag"
      if (n >= 2 && words[2] != "Excludes:" && words[2] != "Needs:") kind = "value"
      if (head ~ / REQUIRED/) kind = "required"
      next
    }
    names != "" && /^    / { t = $0; sub(/^ +/, "", t); text = text " " t; next }
    { flush() }
    END { flush() }'
}

# Prints the option names in a text of the man page's source, one a line.
awk_options='
  function options(t,   tok) {
    gsub(/[*_]/, "", t)
    while (match(t, /(^|[^A-Za-z0-9-])--?[A-Za-z0-9][-A-Za-z0-9]*/)) {
      tok = substr(t, RSTART, RLENGTH); sub(/^[^-]/, "", tok); print tok
      t = substr(t, RSTART + RLENGTH)
    }
  }'

# The option names that a man section defines: a line that starts with a
# bold dash and is followed by a tab-indented description.
man_section_options() {  # HEADING
  awk -v want="# $1" "$awk_options"'
    /^# / { inside = ($0 == want); next }
    inside && prev ~ /^\*-/ && /^\t/ { options(prev) }
    { prev = $0 }' "$man"
}

# The option names of a command's paragraph in the SYNOPSIS, the one that
# starts with *aprotocol COMMAND* (*aprotocol* for the tool's own); nothing
# when there is none.
synopsis_options() {  # COMMAND or ""
  awk -v want="*aprotocol${1:+ $1}*" "$awk_options"'
    function flush() { if (index(para, want " ") == 1) { found = 1; options(para) } para = "" }
    /^# / { flush(); inside = ($0 == "# SYNOPSIS"); next }
    !inside { next }
    /^$/ { flush(); next }
    { para = para == "" ? $0 : para " " $0 }
    END { flush(); if (!found) print "NONE" }' "$man"
}

in_readme() {  # OPTION
  grep -qE -- "(^|[^A-Za-z0-9-])$1([^A-Za-z0-9-]|$)" "$readme"
}

root_help=$(run --help) || { echo "aprotocol --help failed"; exit 1; }
commands=$(awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1; next } on && !/^  / { on = 0 }' \
  <<< "$root_help")
[ -n "$commands" ] || { echo "no commands in aprotocol --help"; exit 1; }

checked=0
for cmd in "" $commands; do
  if [ -z "$cmd" ]; then help=$root_help heading=OPTIONS label=aprotocol
  else help=$(run "$cmd" --help) || { problem "aprotocol $cmd --help failed"; continue; }
       heading=${cmd^^} label="aprotocol $cmd"
  fi
  grep -qx "# $heading" "$man" || { problem "$label: no section # $heading in $(basename "$man")"; continue; }
  documented=$(man_section_options "$heading" | sort -u)
  synopsis=$(synopsis_options "$cmd" | sort -u)
  [ "$synopsis" != NONE ] || problem "$label: no line *$label* in the man page's SYNOPSIS"
  listed=""
  while IFS=$'\t' read -r names kind text; do
    [ -n "$names" ] || continue
    in_synopsis=0
    for opt in $names; do
      listed+="$opt"$'\n'
      checked=$((checked + 1))
      case $opt in -h|--help) in_synopsis=1; continue ;; esac
      # the tool's own, on every command too: documented once, under # OPTIONS
      if [ -n "$cmd" ] && [ "$opt" = --color ]; then in_synopsis=1; continue; fi
      grep -qxF -- "$opt" <<< "$synopsis" && in_synopsis=1
      grep -qxF -- "$opt" <<< "$documented" || problem "$label $opt: not in the man page's # $heading section"
      in_readme "$opt" || problem "$label $opt: not in the README"
    done
    [ $in_synopsis = 1 ] || [ "$synopsis" = NONE ] || problem "$label ${names// /, }: not in the man page's SYNOPSIS"
    if [ "$kind" = value ] && ! grep -qi 'default' <<< "$text"; then
      problem "$label $names: --help does not say its default"
    fi
  done < <(entries <<< "$help")
  while IFS= read -r opt; do
    [ -n "$opt" ] || continue
    grep -qxF -- "$opt" <<< "$listed" || problem "$label $opt: in the man page's # $heading section but not in --help"
  done <<< "$documented"
  while IFS= read -r opt; do
    [ -n "$opt" ] && [ "$opt" != NONE ] || continue
    grep -qxF -- "$opt" <<< "$listed" || problem "$label $opt: in the man page's SYNOPSIS but not in --help"
  done <<< "$synopsis"
done
[ "$checked" -gt 0 ] || { echo "read no option from --help"; exit 1; }
[ $fail = 0 ] && echo "options of $(wc -w <<< "$commands") commands: --help, the man page (synopsis and sections) and README agree"
exit $fail
