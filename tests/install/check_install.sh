#!/usr/bin/env bash
# Installs the built tree into a temporary prefix, then builds and runs a
# consumer through find_package(aprotocol), and checks the pkg-config file.
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
lib=$(find "$tmp/prefix" -name 'libaprotocol.so.1' | head -n 1)
[ -n "$lib" ] || { echo "libaprotocol.so.1 not installed"; exit 1; }
[ -f "$tmp/prefix/include/AProtocol.h" ] || { echo "header not installed"; exit 1; }
[ -f "$tmp/prefix/include/AProtocolHostServices.h" ] || { echo "host services header not installed"; exit 1; }
cmake -S "$src/tests/install/consumer" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
LD_LIBRARY_PATH=$(dirname "$lib") "$tmp/consumer/consumer"
pc=$(find "$tmp/prefix" -name aprotocol.pc | head -n 1)
PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --libs aprotocol | grep -q -- '-laprotocol'
echo "install, find_package and pkg-config: ok"
