# Cross toolchain for the armhf head-unit target (arm-linux-gnueabihf, hard float).
# Uses Debian's cross g++ and the armhf multiarch packages installed next to the
# amd64 ones (ci/armhf-setup.sh), so the "sysroot" is / with armhf libraries in
# /usr/lib/arm-linux-gnueabihf and armhf headers in /usr/include/arm-linux-gnueabihf.
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
#
# Tests run under qemu-arm (CMAKE_CROSSCOMPILING_EMULATOR); ctest and
# gtest_discover_tests pick that up on their own.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ARMHF_TRIPLET arm-linux-gnueabihf)

set(CMAKE_C_COMPILER   ${ARMHF_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ARMHF_TRIPLET}-g++)
# Debian's cross g++ already searches the multiarch include/lib dirs; this makes
# CMake's own find_* look in lib/arm-linux-gnueabihf (and its cmake/ config
# dirs) and never in lib/x86_64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE ${ARMHF_TRIPLET})

# GCC on ARM prints a "parameter passing ... changed in GCC 7.1" note for every
# std::vector iterator / 8-byte-aligned struct passed by value. It only concerns
# linking against objects built by GCC < 7.1, which we never do, and it is a
# note (not a warning), so -Werror is unaffected; silence it to keep logs usable.
set(CMAKE_C_FLAGS_INIT   "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Search the cross toolchain's own prefix first, then the multiarch tree under /.
# Host programs (code generators, git, ...) come from the host as usual.
set(CMAKE_FIND_ROOT_PATH /usr/${ARMHF_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Belt and braces: amd64 libraries and package configs are never acceptable.
list(APPEND CMAKE_IGNORE_PATH
    /usr/lib/x86_64-linux-gnu
    /lib/x86_64-linux-gnu
    /usr/lib/x86_64-linux-gnu/cmake
    /usr/lib/x86_64-linux-gnu/pkgconfig)

# pkg-config: the triplet wrapper from pkgconf:armhf only sees armhf .pc files.
# If it is missing, fall back to plain pkg-config restricted to the armhf dirs.
find_program(ARMHF_PKG_CONFIG NAMES ${ARMHF_TRIPLET}-pkg-config)
if(ARMHF_PKG_CONFIG)
    set(PKG_CONFIG_EXECUTABLE ${ARMHF_PKG_CONFIG} CACHE FILEPATH "pkg-config for armhf")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${ARMHF_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
endif()

# Run armhf binaries (tests, gtest discovery, try_run) on the build host.
# qemu-user's qemu-arm needs no binfmt registration. With the armhf multiarch
# runtime installed (libc6:armhf + libstdc++6:armhf) it runs from / as is, using
# a loader and libc of the same build. Only without that runtime fall back to
# -L into the cross toolchain's prefix: it swaps in that prefix's loader while
# the libraries still resolve from /, which works but mixes glibc builds.
find_program(ARMHF_QEMU NAMES qemu-arm qemu-arm-static)
if(ARMHF_QEMU)
    if(EXISTS /usr/lib/${ARMHF_TRIPLET}/libstdc++.so.6 AND EXISTS /lib/ld-linux-armhf.so.3)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${ARMHF_QEMU})
    else()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${ARMHF_QEMU} -L /usr/${ARMHF_TRIPLET})
    endif()
endif()
