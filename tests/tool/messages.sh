#!/usr/bin/env bash
# What the tool says when the input is wrong, and what it builds when an
# identifier stands for the builder: one row per case, the exit status, a
# line that must be in the output (standard output and error together) and
# the command line.
#   messages.sh TOOL
set -u
tool=$1
# shellcheck disable=SC2086  # a cross build's emulator may come with options
run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
fail=0

# check STATUS LINE ARGS...: standard input from $stdin (empty when unset)
check() {
  local want_status=$1 want_line=$2
  shift 2
  local out status
  # library log lines without their source line numbers, which move
  out=$(set -o pipefail; run "$@" < <(printf '%b' "${stdin:-}") 2>&1 | sed -E 's/^(\[[0-9]+\] [^ :]+):[0-9]+ /\1:N /')
  status=$?
  if [ "$status" != "$want_status" ] || ! grep -qxF -- "$want_line" <<< "$out"; then
    echo "FAIL: aprotocol $*"
    echo "  status $status (want $want_status); want the line: $want_line"
    sed 's/^/  | /' <<< "$out"
    fail=1
  fi
}

rec='; a record is one JSON object of its field names, or null (the builder'"'"'s --help lists them)'
# a record argument that is no JSON object says what it is
check 1 "aprotocol: info: the argument must be a JSON object, not a number (5)$rec" build KeyWordSearchReq 5
check 1 "aprotocol: info: the argument must be a JSON object, not a boolean (true)$rec" build KeyWordSearchReq true
check 1 "aprotocol: info: the argument must be a JSON object, not a number (1.5)$rec" build KeyWordSearchReq 1.5
check 1 "aprotocol: info: the argument is empty, not a JSON object$rec" build KeyWordSearchReq ''
check 1 "aprotocol: info: the argument must be a JSON object, not a string (\"x\")$rec" build KeyWordSearchReq '"x"'
check 1 "aprotocol: info: the argument must be a JSON object, and 5x is not JSON$rec" build KeyWordSearchReq 5x
check 1 "aprotocol: info: the JSON object ends too early$rec" build KeyWordSearchReq '{"szKeyWord":'
check 1 "aprotocol: info: text after the JSON object$rec" build KeyWordSearchReq '{} x'

# decode: null is valid JSON but no object; a byte-order mark is named
stdin='null\n' check 0 '<stdin>:1: dropped: not a JSON object but null' decode
stdin='\xef\xbb\xbf{"Id":30900,"HeartBeat":1}\n' check 0 \
  '<stdin>:1: dropped: not JSON: the line starts with a UTF-8 byte-order mark (EF BB BF), which JSON texts do not carry; save the capture without it' decode
stdin='null\n' check 0 '  dropped        1  not a JSON object' decode

# an identifier as NAME fixes the selector of a builder with several rows
check 0 '{ "Id": 40412, "Lon": 0.000000, "Lat": 0.000000, "ShowLon": 0.000000, "ShowLat": 0.000000, "RoutingPolicy": -1, "PoiType": 99, "PoiName": "X" }' \
  build 40412 '{"Name":"X"}'
check 0 '{ "Id": 40408, "Lon": 0.000000, "Lat": 0.000000, "ShowLon": 0.000000, "ShowLat": 0.000000, "RoutingPolicy": -1, "PoiType": 99 }' \
  build 40408 '{}'
check 0 '{ "Id": 40412, "Lon": 0.000000, "Lat": 0.000000, "ShowLon": 0.000000, "ShowLat": 0.000000, "RoutingPolicy": -1, "PoiType": 99 }' \
  build 40412 '{}' 7
check 1 'aprotocol: SELECTOR 0 builds 40408, not 40412; leave SELECTOR out to build 40412 (aprotocol build AProtocolPoiImportReq --help)' \
  build 40412 '{}' 0
check 1 'aprotocol: SELECTOR 3 builds 40412, not 40408; leave SELECTOR out to build 40408 (aprotocol build AProtocolPoiImportReq --help)' \
  build 40408 '{}' 3
check 2 'aprotocol: AProtocolPoiImportReq takes INFO when NAME is the identifier 40412, which fixes SELECTOR; 0 arguments given (aprotocol build AProtocolPoiImportReq --help)' \
  build 40412
# by name the selector is still the builder's argument
check 2 'aprotocol: AProtocolPoiImportReq takes 2 arguments, 1 given (aprotocol build AProtocolPoiImportReq --help)' \
  build PoiImportReq '{}'
check 2 'aprotocol: AProtocolPoiImportReq takes INFO when NAME is the identifier 40412, which fixes SELECTOR; 3 arguments given (aprotocol build AProtocolPoiImportReq --help)' \
  build 40412 '{}' 1 2
check 0 '  SELECTOR 0            40408' build PoiImportReq --help
check 0 '  SELECTOR any but 0    40412' build PoiImportReq --help

# the library's log levels are named in every command's help; -q silences it
for cmd in decode build host; do
  check 0 '  -q,--quiet Excludes: --log-level' "$cmd" --help
done
out=$(run decode --help)
grep -qF '1 (a routine receipt), 2 (high-rate data), 4 (one line per place of a search result) and 8 (failures and a few receipts)' <<< "$out" ||
  { echo "FAIL: decode --help does not name the library's log levels"; fail=1; }
# a receipt logged at level 8 shows with --log-level 8, not by default (the
# library's failure lines alone) and not with -q
stdin='{"Id":31002,"SoftVer":"3"}\n' check 0 '[8] func/AProtocolSysInfo.cpp:N Vela Rcv AutoVersion Ok : soft(3),data(),channel()' decode --log-level 8
out=$(printf '{"Id":31002,"SoftVer":"3"}\n' | run decode 2>&1)
if grep -q '^\[' <<< "$out"; then
  echo "FAIL: decode shows a receipt by default: $out"
  fail=1
fi
# a failure line shows by default
stdin='{"Id":30400,"Ret":3}\n' check 0 '[8] func/AProtocolGuide.cpp:N Vela Rcv SetDest Failed : ErrCode(3)' decode
out=$(printf '{"Id":31002,"SoftVer":"3"}\n' | run decode -q 2>&1)
if grep -q '^\[' <<< "$out"; then
  echo "FAIL: decode -q shows a library line: $out"
  fail=1
fi
exit $fail
