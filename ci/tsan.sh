#!/usr/bin/env bash
# The whole test suite built with clang under ThreadSanitizer, the threaded
# test among it (registrations on one thread while others parse): any report
# fails its test.
#
#   ci/tsan.sh                 # build-tsan/, then ctest
#   BUILD_DIR=/tmp/t ci/tsan.sh -R Threads
#
# TSAN_EXCLUDE: a ctest regular expression of further tests to leave out.
# As under the other sanitizers, the exported-symbol contract and the
# install check are left out: an instrumented library imports the runtime.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc)}

ci/sanitized-build.sh tsan "$BUILD" "-fsanitize=thread -fno-omit-frame-pointer"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
EXCLUDE='^(exported_symbols|install_and_consume)$'
[ -z "${TSAN_EXCLUDE:-}" ] || EXCLUDE="$EXCLUDE|$TSAN_EXCLUDE"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" -E "$EXCLUDE" "$@"
