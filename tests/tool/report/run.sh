#!/usr/bin/env bash
# The report as a person sees it: the tool writes the page of a capture, a
# copy gets check.js put in first, headless Chromium opens it, and the
# check's verdict is read back from the page's DOM.
#   run.sh TOOL CAPTURE CHARTS [TEXT ...]
# CHARTS: the number of chart elements that must have drawn data; each TEXT
# must appear on the page as text (!TEXT: must not). REPORT_OPTIONS holds
# more options for the report. The figures must equal what `decode`
# says of the same capture. SCREENSHOT=FILE also keeps a picture of the page,
# SCREENSHOT_SIZE=WIDTH,HEIGHT pixels of it (default 1400,2400, the window of
# the checks).
set -u
tool=$1
capture=$2
charts=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

browser=$(command -v chromium || true)
[ -n "$browser" ] || fail "chromium is not installed (scripts/deps installs Debian's chromium package)"

# shellcheck disable=SC2086  # the emulator and the options are lists of words
${APROTOCOL_TOOL_EMULATOR:-} "$tool" report ${REPORT_OPTIONS:-} "$capture" -o "$work/report.html" 2> "$work/report.err" ||
  fail "report: $(cat "$work/report.err")"
# shellcheck disable=SC2086
${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode "$capture" > /dev/null 2> "$work/decode.err"

# nothing in the file reaches outside it
outside='((src|href)=|url\(|@import) *["'\'']?(https?:|ftp:|file:|wss?:|//)'
if grep -aEiq "$outside" "$work/report.html"; then
  fail "the page refers to something outside itself: $(grep -aEio "$outside.{0,40}" "$work/report.html" | head -3)"
fi

# decode's summary as the check's expectations
json_text() { local s=$1; s=${s//\\/\\\\}; s=${s//\"/\\\"}; s=${s//</\\u003c}; printf '"%s"' "$s"; }
{
  read -r first
  [[ $first =~ ^aprotocol:\ ([0-9]+)\ messages?\ read,\ ([0-9]+)\ delivered,\ ([0-9]+)\ dropped$ ]] ||
    fail "decode's summary line not understood: $first"
  printf 'window.reportExpected = {"read":%s,"delivered":%s,"dropped":%s,"charts":%s,' \
    "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" "$charts"
  handlers="" reasons=""
  while IFS= read -r line; do
    if [[ $line =~ ^\ \ delivered\ +([0-9]+)\ \ (.*)$ ]]; then
      handlers+="${handlers:+,}$(json_text "${BASH_REMATCH[2]}"):${BASH_REMATCH[1]}"
    elif [[ $line =~ ^\ \ dropped\ +([0-9]+)\ \ (.*)$ ]]; then
      reasons+="${reasons:+,}$(json_text "${BASH_REMATCH[2]}"):${BASH_REMATCH[1]}"
    fi
  done
  shown=""
  for t in "$@"; do shown+="${shown:+,}$(json_text "$t")"; done
  printf '"handlers":{%s},"reasons":{%s},"shown":[%s]};\n' "$handlers" "$reasons" "$shown"
} < <(grep -a -A1000 '^aprotocol: [0-9]* messages\? read' "$work/decode.err") > "$work/expected.js" || exit 1

# The page as written runs its own scripts under its content security
# policy (dygraphs drew axis labels) and nothing else.
flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync --user-data-dir="$work/profile" --enable-logging=stderr --v=0 --hide-scrollbars
       --virtual-time-budget=15000)
window=--window-size=1400,2400
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
timeout 120 "$browser" "${flags[@]}" "$window" --dump-dom "file://$work/report.html" > "$work/page.html" 2> "$work/page.err"
grep -aq 'CONSOLE' "$work/page.err" && fail "the page as written logged: $(grep -a CONSOLE "$work/page.err" | head -3)"
grep -aq 'dygraph-axis-label' "$work/page.html" || fail "the page as written drew no chart"

# The check goes in as the first script of the page's head, and the policy
# goes, so that the check can run: what it checks is the escaping, which
# must hold without the policy's help.
awk -v expected="$work/expected.js" -v check="$here/check.js" '
  /http-equiv="Content-Security-Policy"/ { sub(/<meta http-equiv="Content-Security-Policy"[^>]*>/, "") }
  !done && (at = index($0, "<head>")) {
    print substr($0, 1, at + 5) "<script>"
    while ((getline l < expected) > 0) print l
    while ((getline l < check) > 0) print l
    print "</script>" substr($0, at + 6)
    done = 1; next }
  { print }' "$work/report.html" > "$work/check.html"

timeout 120 "$browser" "${flags[@]}" "$window" --dump-dom "file://$work/check.html" > "$work/dom.html" 2> "$work/browser.err"
if grep -a 'CONSOLE' "$work/browser.err" | grep -aqv 'check-result'; then
  fail "the browser logged: $(grep -a CONSOLE "$work/browser.err" | head -5)"
fi
verdict=$(awk '/<pre id="check-result">/,/<\/pre>/' "$work/dom.html" |
  sed -e 's/<[^>]*>//g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g')
[ -n "$verdict" ] || fail "the page's check never ran; the browser said: $(tail -5 "$work/browser.err")"
echo "$verdict"
[ "$verdict" = PASS ] || exit 1
if [ -n "${SCREENSHOT:-}" ]; then
  timeout 120 "$browser" "${flags[@]}" --window-size="${SCREENSHOT_SIZE:-1400,2400}" --screenshot="$SCREENSHOT" \
    "file://$work/report.html" 2> /dev/null || fail "chromium took no picture of the page"
fi
exit 0
