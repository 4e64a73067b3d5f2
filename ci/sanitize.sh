#!/usr/bin/env bash
# The whole test suite (library, host layer, tool, unit tests) built with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer, without
# recovery: the first finding fails its test. Leak checking is on, so a test
# process that ends with memory still allocated fails as well.
#
#   ci/sanitize.sh            # build-sanitize/, then ctest
#   BUILD_DIR=/tmp/s ci/sanitize.sh -R Dispatcher
#
# SANITIZE_EXCLUDE: a ctest regular expression of further tests to leave out
# (ci/sanitized-suite.sh always leaves out the exported-symbol contract and
# the install check).
set -euo pipefail
cd "$(dirname "$0")/.."

# detect_leaks is on by default on x86_64; say so anyway. A record that a
# callback keeps a pointer to lives on the decoder's stack: use after return
# is checked too.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
SANITIZED_EXCLUDE=${SANITIZE_EXCLUDE:-} exec ci/sanitized-suite.sh sanitize "${BUILD_DIR:-build-sanitize}" \
    "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" "$@"
