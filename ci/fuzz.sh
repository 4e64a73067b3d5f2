#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, AddressSanitizer + UBSan), runs each
# over its seed corpus, fuzzes it for FUZZ_SECONDS, then runs it once more
# over everything the corpus grew to. Any finding fails the script and leaves
# the input in $BUILD/artifacts/ (also printed in base64, for a reproducer).
#
#   ci/fuzz.sh                       # 60 s per target (inbound, outbound, capture, scenario, host, report, lint)
#   FUZZ_SECONDS=600 ci/fuzz.sh      # longer, locally
#   ci/fuzz.sh inbound               # one target
#
# Environment: BUILD_DIR (build-fuzz), FUZZ_SECONDS (60), FUZZ_NONFINITE
# (ON: the outbound fuzzer also passes NaN and infinities).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BUILD_DIR:-build-fuzz}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
SECS=${FUZZ_SECONDS:-60}
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(inbound outbound capture scenario host report lint)

bash ci/need.sh fuzz clang-14 libclang-rt-14-dev

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DAPROTOCOL_FUZZ=ON -DAPROTOCOL_TESTS=OFF -DAPROTOCOL_TOOL=OFF -DAPROTOCOL_BENCH=OFF \
    -DAPROTOCOL_WERROR=ON -DAPROTOCOL_FUZZ_NONFINITE="${FUZZ_NONFINITE:-ON}" >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]/#/fuzz_}"

# Seed corpora. Inbound: the hand-written test messages and every line of the
# example capture and of its oddities, one file per text. Outbound: the first byte picks the
# builder, so one seed per builder index with a few bytes of arguments.
seed_lines() {  # file dir
    [ -f "$1" ] || return 0
    local n=0
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in ''|'#'*) continue ;; esac
        n=$((n + 1))
        printf '%s' "$line" > "$2/$(basename "$1" | tr . _)-$n"
    done < "$1"
}
for t in inbound outbound capture scenario host report lint; do mkdir -p "$BUILD/seeds/$t" "$BUILD/corpus/$t"; done
mkdir -p "$BUILD/artifacts"
seed_lines fuzz/seeds/inbound.jsonl "$BUILD/seeds/inbound"
seed_lines examples/drive.jsonl "$BUILD/seeds/inbound"
seed_lines examples/oddities.jsonl "$BUILD/seeds/inbound"
# Capture: the records of the example drive and of the decode tests, both
# directions, well formed and not.
seed_lines examples/drive.log "$BUILD/seeds/capture"
seed_lines tests/tool/data/timed.jsonl "$BUILD/seeds/capture"
# Scenario and host: every line of the example suites and of their seeds.
seed_lines fuzz/seeds/scenario.jsonl "$BUILD/seeds/scenario"
seed_lines examples/default-scenario.jsonl "$BUILD/seeds/scenario"
seed_lines examples/checks/checks.jsonl "$BUILD/seeds/scenario"
seed_lines fuzz/seeds/host.commands "$BUILD/seeds/host"
seed_lines examples/checks/head-unit.commands "$BUILD/seeds/host"
# Report: whole small captures, each the lines of a test capture.
for f in tests/tool/data/*.log tests/tool/data/*.jsonl; do
    cp "$f" "$BUILD/seeds/report/$(basename "$f" | tr . _)"
done
head -n 200 examples/drive.log > "$BUILD/seeds/report/drive_log"
# Lint: inbound texts of every kind, well formed and not, and timed records.
seed_lines fuzz/seeds/inbound.jsonl "$BUILD/seeds/lint"
seed_lines examples/oddities.jsonl "$BUILD/seeds/lint"
head -n 400 examples/drive.log > "$BUILD/lint-drive.log"
seed_lines "$BUILD/lint-drive.log" "$BUILD/seeds/lint"
for i in $(seq 0 127); do
    printf "\\x$(printf %02x "$i")\\x01\\x80\\x7f\\xff\\x00\\x22\\x5c\\x41\\x41\\x41\\x41" > "$BUILD/seeds/outbound/b$i"
done

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

report() {  # name log
    local crash
    crash=$(ls -t "$BUILD"/artifacts/"$1"-* 2>/dev/null | head -n1 || true)
    echo "fuzz: $1 FAILED; the log's end:" >&2
    tail -n 60 "$2" >&2
    if [ -n "$crash" ]; then
        echo "fuzz: reproduce with: $BUILD/fuzz/fuzz_$1 $crash" >&2
        echo "fuzz: input (base64): $(base64 -w0 "$crash")" >&2
    fi
    exit 1
}

for t in "${TARGETS[@]}"; do
    bin=$BUILD/fuzz/fuzz_$t
    log=$BUILD/fuzz-$t.log
    common=(-dict="$ROOT/fuzz/protocol.dict" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix="$BUILD/artifacts/$t-")
    # 1. The seeds alone: every one must pass as it is.
    "$bin" "${common[@]}" -runs=0 "$BUILD/seeds/$t" > "$log" 2>&1 || report "$t" "$log"
    # 2. Fuzzing, for a fixed time, growing the corpus from the seeds.
    "$bin" "${common[@]}" -max_total_time="$SECS" "$BUILD/corpus/$t" "$BUILD/seeds/$t" >> "$log" 2>&1 \
        || report "$t" "$log"
    execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n1 | grep -o '[0-9]*$')
    # 3. Everything the corpus holds now, once more, from a fresh process.
    "$bin" "${common[@]}" -runs=0 "$BUILD/corpus/$t" "$BUILD/seeds/$t" >> "$log" 2>&1 || report "$t" "$log"
    echo "fuzz: $t: ${execs:-?} executions in ${SECS} s, corpus $(ls "$BUILD/corpus/$t" | wc -l) inputs, no findings"
done
