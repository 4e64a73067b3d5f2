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

# The sanitizer runtimes are in libclang-rt-14-dev, which clang-14 does not
# pull in.
need=()
command -v clang++-14 >/dev/null || need+=(clang-14)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then echo "sanitize: missing ${need[*]} (apt-get install ${need[*]})" >&2; exit 1; fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
    -DAPROTOCOL_WERROR=ON -DAPROTOCOL_BENCH=OFF -DAPROTOCOL_FUZZ=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"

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
