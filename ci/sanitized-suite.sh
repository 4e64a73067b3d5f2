#!/usr/bin/env bash
# Shared by the sanitizer stages: makes sure clang-14 and its sanitizer
# runtimes are there, configures and builds the whole tree with the
# sanitizer flags given, and runs the test suite under the runtime options
# the caller exported.
#
#   ci/sanitized-suite.sh NAME BUILD_DIR "FLAGS" [CTEST_ARGUMENTS...]
#
# NAME labels a missing-package message. SANITIZED_EXCLUDE: a ctest regular
# expression of further tests to leave out. The exported-symbol contract and
# the install check are always left out: an instrumented library imports the
# sanitizer runtime's symbols, which the contract rightly refuses and a
# consumer built without the sanitizers cannot match; the plain and the
# armhf builds check them.
set -euo pipefail
cd "$(dirname "$0")/.."
NAME=$1 BUILD=$2 SAN=$3
shift 3
JOBS=${JOBS:-$(nproc)}

# The sanitizer runtimes are in libclang-rt-14-dev, which clang-14 does not
# pull in.
bash ci/need.sh "$NAME" clang-14 libclang-rt-14-dev

cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
    -DAPROTOCOL_WERROR=ON -DAPROTOCOL_BENCH=OFF -DAPROTOCOL_FUZZ=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"

exclude='^(exported_symbols|install_and_consume)$'
[ -z "${SANITIZED_EXCLUDE:-}" ] || exclude="$exclude|$SANITIZED_EXCLUDE"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" -E "$exclude" "$@"
