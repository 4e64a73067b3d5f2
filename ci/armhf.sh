#!/usr/bin/env bash
# The 32-bit ARM head-unit target: installs Debian's cross toolchain, qemu-user
# and the armhf libraries (ci/armhf-setup.sh), cross-builds the library, the
# host layer, the tool and the tests for arm-linux-gnueabihf, and runs the
# whole test suite under qemu-arm (CMake's cross-compiling emulator), the
# exported-symbol contract included; then makes and checks its Debian
# packages (ci/debs-check.sh).
#
#   ci/armhf.sh               # build-armhf/
#   ci/armhf.sh -R Hostile    # extra arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-armhf}
JOBS=${JOBS:-$(nproc)}

if [ "${ARMHF_SKIP_SETUP:-0}" != 1 ]; then
    bash ci/armhf-setup.sh
fi

# No benchmarks: Debian has no armhf libbenchmark-dev for the set-up to install.
# No prompt in the host: Debian's libreadline-dev cannot be installed for two
# architectures at once (its host reads commands as from a file).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake \
    -DAPROTOCOL_WERROR=ON -DAPROTOCOL_BENCH=OFF -DAPROTOCOL_FUZZ=OFF -DAPROTOCOL_PROMPT=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"

# The binaries must really be 32-bit ARM, or qemu would be running nothing.
file -L "$BUILD/libaprotocol.so" | grep -q 'ELF 32-bit LSB shared object, ARM' \
    || { echo "armhf: $BUILD/libaprotocol.so is not an armhf library" >&2; file -L "$BUILD/libaprotocol.so" >&2; exit 1; }

ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" "$@"

# Its Debian packages too: made, their dependencies from dpkg-shlibdeps on
# the armhf libraries, and checked (fields, files, architecture); they are
# not installed here.
rm -f "$BUILD"/*.deb
cmake --build "$BUILD" --target package >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
bash ci/debs-check.sh "$BUILD" armhf "$version"
