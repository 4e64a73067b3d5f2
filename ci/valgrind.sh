#!/usr/bin/env bash
# Memcheck of the tool decoding the example capture: no invalid read or
# write, no use of uninitialised values, nothing definitely, indirectly or
# possibly lost. The decode runs three times: JSON lines with every log level
# on (so every handler formats its lines), the compact text form, and the
# timed two-way captures (the outbound check, malformed records).
#
#   ci/valgrind.sh                  # reuses build/ (scripts/test's) if there
#   BUILD_DIR=/tmp/v ci/valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
CAPTURE=examples/drive.jsonl

if [ ! -f tool/CMakeLists.txt ] || [ ! -f "$CAPTURE" ]; then
    echo "valgrind: skipped: the tool (tool/) or $CAPTURE is not in the tree yet"
    exit 0
fi
bash ci/need.sh valgrind valgrind

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAPROTOCOL_WERROR=ON >/dev/null
fi
cmake --build "$BUILD" --target aprotocol-tool
TOOL=$BUILD/tool/aprotocol

run() {  # log-name tool-arguments...
    local name=$1
    shift
    local log=$BUILD/valgrind-$name.log
    # 99, so that a memcheck error cannot pass for the tool's own status 1.
    if ! valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
            --show-leak-kinds=definite,indirect,possible --track-origins=yes --log-file="$log" \
            "$TOOL" "$@" > "$BUILD/valgrind-$name.out" 2> "$BUILD/valgrind-$name.err"; then
        echo "valgrind: '$*' FAILED" >&2
        cat "$log" >&2
        tail -n 20 "$BUILD/valgrind-$name.err" >&2
        exit 1
    fi
    grep -q 'ERROR SUMMARY: 0 errors' "$log" || { cat "$log" >&2; exit 1; }
    echo "valgrind: $* : $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log"), $(grep -o 'in use at exit: [0-9,]* bytes' "$log")"
}
run decode-json decode --log-level 0 "$CAPTURE" examples/oddities.jsonl
run decode-text decode --text "$CAPTURE"
run decode-timed decode --log-level 0 examples/drive.log tests/tool/data/timed.jsonl
