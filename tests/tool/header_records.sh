#!/usr/bin/env bash
# Prints every record of the public header as "name: field field ...", in
# the form of `aprotocol list --records`, sorted by record name.
#   header_records.sh include/AProtocol.h
set -euo pipefail
awk '
  { line = $0; sub(/\/\/.*/, "", line) }
  # drop comments, whether they close on the same line or later
  incomment { if (!index(line, "*/")) next; line = substr(line, index(line, "*/") + 2); incomment = 0 }
  { while (match(line, /\/\*([^*]|\*+[^*\/])*\*+\//)) line = substr(line, 1, RSTART - 1) " " substr(line, RSTART + RLENGTH) }
  index(line, "/*") { line = substr(line, 1, index(line, "/*") - 1); incomment = 1 }
  !inrec && line ~ /^[ \t]*struct[ \t]+tag[A-Za-z0-9_]+[ \t]*\{/ {
    name = line; sub(/^[ \t]*struct[ \t]+/, "", name); sub(/[ \t]*\{.*/, "", name)
    inrec = 1; fields = ""; next
  }
  inrec && line ~ /^[ \t]*\};/ { print name ":" fields; inrec = 0; next }
  inrec && index(line, ";") {
    f = line; sub(/;.*/, "", f); sub(/=.*/, "", f); sub(/[ \t]+$/, "", f); sub(/\[[^]]*\]$/, "", f)
    n = split(f, parts, /[ \t*&]+/); fields = fields " " parts[n]
  }
' "$1" | sort
