#!/usr/bin/env bash
# Prepares a Debian 12 amd64 host (as root) for the armhf head-unit cross build:
# cross g++, the armhf dev packages the library and its tests link against, a
# cross pkg-config and qemu-arm to run the test binaries. Safe to run again.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive
ARCH=armhf

if [ "$(id -u)" -ne 0 ]; then
    echo "armhf-setup: must run as root" >&2
    exit 1
fi

if ! dpkg --print-foreign-architectures | grep -qx "$ARCH"; then
    dpkg --add-architecture "$ARCH"
fi

# The armhf package lists are only there after an update with the new arch.
apt-get update -q

# Multi-Arch: same packages (libjson-c5, libsodium23, libgtest-dev, pkgconf,
# libc6, ...) need identical versions on amd64 and armhf; apt upgrades the amd64
# side in step if the archive moved on, so both stay installed and usable.
#  - scdoc, man-db, bash-completion, zsh and tmux are the build host's own:
#    the man pages are made and rendered there, and the completions typed
#    into its shells, whatever the target.
#  - dpkg-dev (dpkg-architecture, dpkg-shlibdeps) and file make the
#    packages; dpkg-shlibdeps reads the armhf libraries with
#    arm-linux-gnueabihf-objdump from the cross binutils.
#  - qemu-user ships /usr/bin/qemu-arm and needs no binfmt registration;
#    ctest calls it directly through CMAKE_CROSSCOMPILING_EMULATOR.
#  - pkgconf:armhf provides arm-linux-gnueabihf-pkg-config, which only looks in
#    the armhf multiarch pkgconfig dirs.
#  - libstdc++6:armhf completes the armhf runtime next to libc6:armhf (pulled
#    in by the -dev packages), so qemu-arm runs the tests with one matching
#    loader/libc/libstdc++ set instead of splicing in the cross toolchain's
#    older loader from /usr/arm-linux-gnueabihf.
#  - libreadline-dev:armhf: the tool's prompt links readline.
#  - zlib1g-dev, liblzma-dev, libzstd-dev:armhf: the tool reads compressed
#    captures; xz-utils and zstd (the build host's) make them for the tests.
#  - libgtest-dev is Multi-Arch: same and shares the arch-all googletest
#    sources package, so it co-installs with the amd64 one.
apt-get install -y -q --no-install-recommends \
    cmake make ninja-build file dpkg-dev scdoc man-db bash-completion zsh tmux \
    g++-arm-linux-gnueabihf binutils-arm-linux-gnueabihf \
    qemu-user libstdc++6:"$ARCH" \
    pkgconf pkgconf:"$ARCH" \
    libjson-c-dev libjson-c-dev:"$ARCH" \
    libsodium-dev libsodium-dev:"$ARCH" \
    libgtest-dev libgtest-dev:"$ARCH" \
    libreadline-dev libreadline-dev:"$ARCH" \
    zlib1g-dev zlib1g-dev:"$ARCH" liblzma-dev liblzma-dev:"$ARCH" libzstd-dev libzstd-dev:"$ARCH" \
    xz-utils zstd

# Fail here, not halfway through a CI build, if something is still missing.
for tool in arm-linux-gnueabihf-g++ arm-linux-gnueabihf-pkg-config qemu-arm; do
    command -v "$tool" >/dev/null || { echo "armhf-setup: $tool not found" >&2; exit 1; }
done
for mod in json-c libsodium gtest zlib liblzma libzstd; do
    arm-linux-gnueabihf-pkg-config --exists "$mod" \
        || { echo "armhf-setup: armhf $mod not visible to pkg-config" >&2; exit 1; }
done
echo "armhf-setup: ok ($(arm-linux-gnueabihf-g++ -dumpversion), $(qemu-arm --version | head -n1))"
