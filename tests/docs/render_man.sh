#!/usr/bin/env bash
# Renders each man page as man(1) shows it, 80 columns wide, with groff's
# warnings on: any warning fails, and so does a page that renders without its
# NAME section or without the headings its source has.
#   render_man.sh PAGE...
set -u
command -v man >/dev/null || { echo "man not found: install man-db (scripts/deps)"; exit 1; }
fail=0
for page in "$@"; do
  out=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$page.warnings")
  rc=$?
  if [ $rc -ne 0 ] || [ -s "$page.warnings" ]; then
    echo "$(basename "$page"): man exited $rc, with these warnings:"; cat "$page.warnings"; fail=1
  fi
  grep -q '^NAME$' <<< "$out" || { echo "$(basename "$page"): no NAME section"; fail=1; }
  # Every .SH heading of the roff source is a heading of the rendered page.
  while IFS= read -r heading; do
    grep -qxF -- "$heading" <<< "$out" || { echo "$(basename "$page"): heading $heading not rendered"; fail=1; }
  done < <(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$page")
  rm -f "$page.warnings"
done
[ $fail = 0 ] && echo "$# man pages render without warnings"
exit $fail
