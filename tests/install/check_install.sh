#!/usr/bin/env bash
# Installs the built tree into a temporary prefix, then builds and runs a
# consumer through find_package(aprotocol) and one with pkg-config's flags,
# and checks that the man pages and completions are where they belong.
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
# The pkg-config file finds the prefix from its own place: a consumer
# built with its flags alone compiles and links against this prefix.
pc=$(find "$tmp/prefix" -name aprotocol.pc | head -n 1)
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
pkg-config --libs aprotocol | grep -q -- '-laprotocol'
# shellcheck disable=SC2046  # pkg-config's words are separate arguments
${CXX:-c++} -std=c++17 -rdynamic -o "$tmp/consumer-pc" "$src/tests/install/consumer/main.cpp" $(pkg-config --cflags --libs aprotocol)
[ "$(LD_LIBRARY_PATH=$(dirname "$lib") "$tmp/consumer-pc")" = '{"Id":40402,"IsGuide":1}' ] \
  || { echo "the consumer built with pkg-config's flags failed"; exit 1; }
# With the tool: its man pages and completions, where man, bash-completion
# and zsh look under a prefix other than /usr.
if [ -x "$tmp/prefix/bin/aprotocol" ]; then
  for f in share/man/man1/aprotocol.1.gz share/man/man5/aprotocol-formats.5.gz \
           share/bash-completion/completions/aprotocol share/zsh/site-functions/_aprotocol; do
    [ -f "$tmp/prefix/$f" ] || { echo "$f not installed"; exit 1; }
  done
fi
echo "install, find_package and pkg-config: ok"
