#!/usr/bin/env bash
# The whole test suite built with clang under ThreadSanitizer, the threaded
# test among it (registrations on one thread while others parse): any report
# fails its test.
#
#   ci/tsan.sh                 # build-tsan/, then ctest
#   BUILD_DIR=/tmp/t ci/tsan.sh -R Threads
#
# TSAN_EXCLUDE: a ctest regular expression of further tests to leave out
# (as under the other sanitizers, ci/sanitized-suite.sh always leaves out the
# exported-symbol contract and the install check).
set -euo pipefail
cd "$(dirname "$0")/.."

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
SANITIZED_EXCLUDE=${TSAN_EXCLUDE:-} exec ci/sanitized-suite.sh tsan "${BUILD_DIR:-build-tsan}" \
    "-fsanitize=thread -fno-omit-frame-pointer" "$@"
