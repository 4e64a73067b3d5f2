#!/usr/bin/env bash
# The whole test suite (library, host layer, tool, unit tests) built with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer, without
# recovery: the first finding fails its test. Leak checking is on, so a test
# process that ends with memory still allocated fails as well.
#
#   ci/sanitize.sh            # build-sanitize/, then ctest
#   BUILD_DIR=/tmp/s ci/sanitize.sh -R Dispatcher
#
# SANITIZE_EXCLUDE: a ctest regular expression of further tests to leave out.
# The exported-symbol contract is always left out here: an instrumented
# library refers to the sanitizer runtime's symbols, which the contract rightly
# refuses; the plain and the armhf builds check it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-sanitize}
JOBS=${JOBS:-$(nproc)}

ci/sanitized-build.sh sanitize "$BUILD" "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# detect_leaks is on by default on x86_64; say so anyway. A record that a
# callback keeps a pointer to lives on the decoder's stack: use after return
# is checked too.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# An instrumented library imports the sanitizer runtime, so neither its symbol
# list nor a consumer built without the sanitizers can match it.
EXCLUDE='^(exported_symbols|install_and_consume)$'
[ -z "${SANITIZE_EXCLUDE:-}" ] || EXCLUDE="$EXCLUDE|$SANITIZE_EXCLUDE"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" -E "$EXCLUDE" "$@"
