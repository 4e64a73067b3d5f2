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

# The sanitizer runtimes are in libclang-rt-14-dev, which clang-14 does not
# pull in.
need=()
command -v clang++-14 >/dev/null || need+=(clang-14)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then echo "tsan: missing ${need[*]} (apt-get install ${need[*]})" >&2; exit 1; fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

SAN="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
    -DAPROTOCOL_WERROR=ON -DAPROTOCOL_BENCH=OFF -DAPROTOCOL_FUZZ=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
EXCLUDE='^(exported_symbols|install_and_consume)$'
[ -z "${TSAN_EXCLUDE:-}" ] || EXCLUDE="$EXCLUDE|$TSAN_EXCLUDE"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" -E "$EXCLUDE" "$@"
