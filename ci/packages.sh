#!/usr/bin/env bash
# The Debian packages as an integrator gets them: a release build makes them
# (cmake --build --target package), ci/debs-check.sh checks their fields and
# files, then they are installed and used the way a user would:
#  - as root, with dpkg -i on this machine (purged again at the end, unless
#    they were installed before); otherwise, or with PACKAGES_ROOT=DIR, by
#    unpacking them into a scratch root (dpkg-deb -x) and pointing the loader,
#    pkg-config and CMake at it;
#  - a consumer is built against the installed development package, once
#    through pkg-config and once through find_package, and run;
#  - the installed aprotocol builds and decodes a message, man finds and
#    renders its pages, and bash completes from the installed completion.
#   ci/packages.sh            # build-deb/
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
BUILD=${BUILD_DIR:-build-deb}
JOBS=${JOBS:-$(nproc)}

scripts/deps
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAPROTOCOL_WERROR=ON -DAPROTOCOL_TESTS=OFF \
    -DAPROTOCOL_BENCH=OFF >/dev/null
rm -f "$BUILD"/*.deb
cmake --build "$BUILD" -j"$JOBS" --target package >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
bash ci/debs-check.sh "$BUILD" "$arch" "$version"
debs=("$BUILD/libaprotocol1_${version}_${arch}.deb" "$BUILD/libaprotocol-dev_${version}_${arch}.deb"
      "$BUILD/aprotocol-tools_${version}_${arch}.deb")

work=$(mktemp -d)
installed_by_us=0
cleanup() {
  if [ $installed_by_us = 1 ]; then
    dpkg -P aprotocol-tools libaprotocol-dev libaprotocol1 >/dev/null || echo "packages: could not remove the packages" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

root=${PACKAGES_ROOT:-}
if [ -z "$root" ] && [ "$(id -u)" -eq 0 ]; then
  if ! dpkg-query -W -f='${Status}' libaprotocol1 2>/dev/null | grep -q "install ok installed"; then
    installed_by_us=1
  fi
  dpkg -i "${debs[@]}" >/dev/null
  for p in libaprotocol1 libaprotocol-dev aprotocol-tools; do
    [ "$(dpkg-query -W -f='${Status} ${Version}' "$p")" = "install ok installed $version" ] \
      || { echo "packages: $p is not installed at $version" >&2; exit 1; }
  done
  echo "packages: installed with dpkg -i"
  usr=/usr
else
  root=${root:-$work/root}
  mkdir -p "$root"
  for d in "${debs[@]}"; do dpkg-deb -x "$d" "$root"; done
  usr=$root/usr
  export LD_LIBRARY_PATH=$usr/lib/$multiarch PKG_CONFIG_PATH=$usr/lib/$multiarch/pkgconfig
  export MANPATH=$usr/share/man:
  echo "packages: unpacked into $root"
fi
export PATH=$usr/bin:$PATH
want='{"Id":40402,"IsGuide":1}'

# A consumer through pkg-config.
pkg-config --exists aprotocol || { echo "packages: pkg-config does not find aprotocol" >&2; exit 1; }
[ "$(pkg-config --modversion aprotocol)" = "$version" ] || { echo "packages: pkg-config version" >&2; exit 1; }
# shellcheck disable=SC2046  # pkg-config's words are separate arguments
g++ -std=c++17 -rdynamic -o "$work/consumer-pc" "$src/tests/install/consumer/main.cpp" $(pkg-config --cflags --libs aprotocol)
[ "$("$work/consumer-pc")" = "$want" ] || { echo "packages: the pkg-config consumer failed" >&2; exit 1; }
echo "packages: consumer built with pkg-config: ok"

# A consumer through find_package.
cmake_args=()
[ "$usr" = /usr ] || cmake_args=(-DCMAKE_PREFIX_PATH="$usr")
cmake -S "$src/tests/install/consumer" -B "$work/consumer-cmake" -G Ninja "${cmake_args[@]}" >/dev/null
cmake --build "$work/consumer-cmake" >/dev/null
grep -q "$usr/lib/$multiarch/libaprotocol.so" "$work/consumer-cmake/build.ninja" \
  || { echo "packages: the CMake consumer did not link the installed library" >&2; exit 1; }
[ "$("$work/consumer-cmake/consumer")" = "$want" ] || { echo "packages: the CMake consumer failed" >&2; exit 1; }
echo "packages: consumer built with find_package: ok"

# The installed tool.
[ "$(command -v aprotocol)" = "$usr/bin/aprotocol" ] || { echo "packages: aprotocol is not $usr/bin/aprotocol" >&2; exit 1; }
[ "$(aprotocol build GoHomeReq 1)" = "$want" ] || { echo "packages: aprotocol build failed" >&2; exit 1; }
echo '{"Id":30900,"HeartBeat":1}' | aprotocol decode --text - 2>/dev/null | grep -q 'AProtocolHeartBeatRcv' \
  || { echo "packages: aprotocol decode failed" >&2; exit 1; }
aprotocol --version | grep -qx "aprotocol $version" || { echo "packages: aprotocol --version" >&2; exit 1; }
for page in "1 aprotocol" "5 aprotocol-formats"; do
  read -r section name <<< "$page"
  file=$(man -w "$section" "$name")
  [ "$file" = "$usr/share/man/man$section/$name.$section.gz" ] || { echo "packages: man finds $name($section) at '$file'" >&2; exit 1; }
  MANWIDTH=80 man --warnings "$section" "$name" 2>"$work/warnings" | grep -q '^NAME' || { echo "packages: man $name" >&2; exit 1; }
  [ ! -s "$work/warnings" ] || { echo "packages: man $name warns:" >&2; cat "$work/warnings" >&2; exit 1; }
done
echo "packages: aprotocol runs; man aprotocol and man aprotocol-formats render"
# The schema shipped is the installed tool's own.
aprotocol schema | cmp -s - "$usr/share/aprotocol/messages.schema.json" \
  || { echo "packages: $usr/share/aprotocol/messages.schema.json is not what aprotocol schema writes" >&2; exit 1; }
echo "packages: the schema shipped is the tool's"

# bash-completion loads the installed completion on demand, as in a user's
# shell (from the scratch root through XDG_DATA_DIRS).
got=$(XDG_DATA_DIRS=$usr/share:/usr/share bash --norc -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion aprotocol || exit 1
  COMP_WORDS=(aprotocol build GoH); COMP_CWORD=2; COMP_LINE="aprotocol build GoH"; COMP_POINT=${#COMP_LINE}
  _aprotocol aprotocol GoH build
  printf "%s\n" "${COMPREPLY[@]}"' 2>/dev/null)
[ "$got" = GoHomeReq ] || { echo "packages: installed bash completion gives '$got' for build GoH" >&2; exit 1; }
if [ "$usr" = /usr ] && command -v zsh >/dev/null; then
  zsh -c 'print -l $fpath' | grep -qx /usr/share/zsh/vendor-completions \
    || { echo "packages: zsh does not look in vendor-completions" >&2; exit 1; }
fi
echo "packages: the installed bash completion completes build GoH to GoHomeReq"
echo "packages: ok"
