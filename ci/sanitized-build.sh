#!/usr/bin/env bash
# Shared by the sanitizer stages: makes sure clang-14 and its sanitizer
# runtimes are there, then configures and builds the whole tree with the
# sanitizer flags given.
#
#   ci/sanitized-build.sh NAME BUILD_DIR "FLAGS"
#
# NAME only labels a missing-package message. Without the packages and not as
# root it fails with the apt-get line to run.
set -euo pipefail
cd "$(dirname "$0")/.."
NAME=$1 BUILD=$2 SAN=$3
JOBS=${JOBS:-$(nproc)}

# The sanitizer runtimes are in libclang-rt-14-dev, which clang-14 does not
# pull in.
need=()
command -v clang++-14 >/dev/null || need+=(clang-14)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then echo "$NAME: missing ${need[*]} (apt-get install ${need[*]})" >&2; exit 1; fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
    -DAPROTOCOL_WERROR=ON -DAPROTOCOL_BENCH=OFF -DAPROTOCOL_FUZZ=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"
