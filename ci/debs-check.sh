#!/usr/bin/env bash
# Checks the three Debian packages a build made, without installing them:
# names, control fields, the dependencies among them and on the system's
# libraries (which only dpkg-shlibdeps can have put there), the file lists,
# the licence and changelog of each, the library's ldconfig trigger, that the
# binaries are of the packages' architecture, and that lintian finds no
# error in them (its warnings and notes are printed, and pass).
#   ci/debs-check.sh DIR ARCH VERSION      (ARCH: amd64, armhf, ...)
set -euo pipefail
dir=$1 arch=$2 version=$3
bash "$(dirname "$0")/need.sh" debs-check lintian
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
fail=0
problem() { echo "debs-check: $*" >&2; fail=1; }

deb() { echo "$dir/$1_${version}_${arch}.deb"; }
for p in libaprotocol1 libaprotocol-dev aprotocol-tools; do
  [ -f "$(deb $p)" ] || { echo "debs-check: $(deb $p) was not made" >&2; ls "$dir"/*.deb >&2 || true; exit 1; }
done
made=$(cd "$dir" && ls -- *"_${version}_${arch}.deb" | sort | tr '\n' ' ')
[ "$made" = "aprotocol-tools_${version}_${arch}.deb libaprotocol-dev_${version}_${arch}.deb libaprotocol1_${version}_${arch}.deb " ] \
  || problem "packages made: $made(expected the three)"

field() { dpkg-deb -f "$(deb "$1")" "$2"; }
# Whether $depends has the dependency WANT: "libc6" any version of it,
# "libaprotocol1 (= 1.0.0)" that one.
has_dep() {
  local d
  while IFS= read -r d; do
    [[ $d == "$1" || ( $1 != *' '* && $d == "$1 ("* ) ]] && return 0
  done <<< "$depends"
  return 1
}
# Each package: its fields, then what its Depends must and must not hold.
while IFS='|' read -r pkg section multiarch_field must mustnot; do
  [ -n "$pkg" ] || continue
  [ "$(field "$pkg" Multi-Arch)" = "$multiarch_field" ] || problem "$pkg: Multi-Arch is '$(field "$pkg" Multi-Arch)'"
  [ "$(field "$pkg" Package)" = "$pkg" ] || problem "$pkg: Package is $(field "$pkg" Package)"
  [ "$(field "$pkg" Version)" = "$version" ] || problem "$pkg: Version is $(field "$pkg" Version)"
  [ "$(field "$pkg" Architecture)" = "$arch" ] || problem "$pkg: Architecture is $(field "$pkg" Architecture)"
  [ "$(field "$pkg" Section)" = "$section" ] || problem "$pkg: Section is $(field "$pkg" Section)"
  field "$pkg" Maintainer | grep -qE '^.+ <.+@.+>$' || problem "$pkg: Maintainer is not NAME <ADDRESS>"
  [ "$(field "$pkg" Description | wc -l)" -ge 2 ] || problem "$pkg: Description has no long text"
  depends=$(field "$pkg" Depends | tr ',' '\n' | sed 's/^ *//')
  for want in $must; do
    want=${want//_/ }
    has_dep "$want" || problem "$pkg: Depends lacks $want (it is: $(field "$pkg" Depends))"
  done
  for unwanted in $mustnot; do
    ! has_dep "$unwanted" || problem "$pkg: Depends has $unwanted"
  done
done <<EOF_FIELDS
libaprotocol1|libs|same|libc6 libjson-c5|libaprotocol1 libaprotocol-dev
libaprotocol-dev|libdevel|same|libaprotocol1_(=_$version)|libaprotocol-dev
aprotocol-tools|utils|foreign|libaprotocol1_(=_$version) libc6 libjson-c5 libsodium23 zlib1g liblzma5 libzstd1|libaprotocol-dev
EOF_FIELDS
# (A "_" in a dependency above stands for a blank.)

[ "$(field aprotocol-tools Recommends)" = libjs-dygraphs ] \
  || problem "aprotocol-tools: Recommends is '$(field aprotocol-tools Recommends)', not libjs-dygraphs (aprotocol report)"

# The files of each package, exactly: TYPE PATH (f a file, l a link).
# (The CMake package's per-configuration file is named after the build type.)
listing() {
  dpkg-deb -c "$(deb "$1")" |
    awk '$1 !~ /^d/ { t = substr($1, 1, 1); if (t == "-") t = "f"; sub(/^\.\//, "", $6); print t, $6 }' |
    sed -E 's/aprotocolTargets-[a-z]+\.cmake$/aprotocolTargets-CONFIG.cmake/' | sort
}
expect() { sed "s|@MA@|$multiarch|" | sort; }
check_files() {  # PACKAGE (expected list on stdin)
  local want got
  want=$(expect)
  got=$(listing "$1")
  [ "$want" = "$got" ] || { problem "$1: files differ from the expected (- expected, + packaged):"; diff <(echo "$want") <(echo "$got") | grep '^[<>]' | sed 's/^</  -/; s/^>/  +/' >&2 || true; }
}
check_files libaprotocol1 <<'LIST'
l usr/lib/@MA@/libaprotocol.so.1
f usr/lib/@MA@/libaprotocol.so.1.0.0
f usr/share/doc/libaprotocol1/copyright
f usr/share/doc/libaprotocol1/changelog.gz
LIST
check_files libaprotocol-dev <<'LIST'
f usr/share/doc/libaprotocol-dev/copyright
f usr/share/doc/libaprotocol-dev/changelog.gz
f usr/include/AProtocol.h
f usr/include/AProtocolHostServices.h
l usr/lib/@MA@/libaprotocol.so
f usr/lib/@MA@/pkgconfig/aprotocol.pc
f usr/lib/@MA@/cmake/aprotocol/aprotocolConfig.cmake
f usr/lib/@MA@/cmake/aprotocol/aprotocolConfigVersion.cmake
f usr/lib/@MA@/cmake/aprotocol/aprotocolTargets.cmake
f usr/lib/@MA@/cmake/aprotocol/aprotocolTargets-CONFIG.cmake
LIST
check_files aprotocol-tools <<'LIST'
f usr/share/doc/aprotocol-tools/copyright
f usr/share/doc/aprotocol-tools/changelog.gz
f usr/bin/aprotocol
f usr/share/man/man1/aprotocol.1.gz
f usr/share/man/man5/aprotocol-formats.5.gz
f usr/share/bash-completion/completions/aprotocol
f usr/share/zsh/vendor-completions/_aprotocol
f usr/share/aprotocol/messages.schema.json
LIST

# Links point where they must.
link_of() { dpkg-deb -c "$(deb "$1")" | awk -v p="./$2" '$6 == p { print $8 }'; }
[ "$(link_of libaprotocol1 "usr/lib/$multiarch/libaprotocol.so.1")" = libaprotocol.so.1.0.0 ] \
  || problem "libaprotocol1: libaprotocol.so.1 does not point to libaprotocol.so.1.0.0"
[ "$(link_of libaprotocol-dev "usr/lib/$multiarch/libaprotocol.so")" = libaprotocol.so.1 ] \
  || problem "libaprotocol-dev: libaprotocol.so does not point to libaprotocol.so.1"

# The library's shlibs entry, for packages built against it.
shlibs=$(dpkg-deb --ctrl-tarfile "$(deb libaprotocol1)" | tar -xO ./shlibs 2>/dev/null || true)
[ "$shlibs" = "libaprotocol 1 libaprotocol1 (>= $version)" ] || problem "libaprotocol1: shlibs is '$shlibs'"

# The library's package runs ldconfig through dpkg's trigger, and through
# no maintainer script of its own.
control_file() { dpkg-deb --ctrl-tarfile "$(deb "$1")" | tar -xO "./$2" 2>/dev/null || true; }
[ "$(control_file libaprotocol1 triggers)" = "activate-noawait ldconfig" ] \
  || problem "libaprotocol1: triggers is '$(control_file libaprotocol1 triggers)', not activate-noawait ldconfig"
for p in libaprotocol1 libaprotocol-dev aprotocol-tools; do
  for script in preinst postinst prerm postrm; do
    [ -z "$(control_file "$p" "$script")" ] || problem "$p: has a $script"
  done
done

# Each package's licence is the machine-readable copyright file of the
# sources, and its changelog's latest entry is of the package's version.
doc_file() { dpkg-deb --fsys-tarfile "$(deb "$1")" | tar -xO "./usr/share/doc/$1/$2" 2>/dev/null; }
src=$(cd "$(dirname "$0")/.." && pwd)
for p in libaprotocol1 libaprotocol-dev aprotocol-tools; do
  doc_file "$p" copyright | cmp -s - "$src/cmake/debian/copyright" || problem "$p: its copyright is not cmake/debian/copyright"
  head=$(doc_file "$p" changelog.gz | gzip -dc 2>/dev/null | head -n1) || true
  [[ $head == "aprotocol ($version) "* ]] \
    || problem "$p: the changelog's latest entry is '$head', not of version $version (cmake/debian/changelog)"
done

# The binaries are of the package's architecture, and stripped.
case $arch in
  amd64) machine='x86-64' ;;
  armhf) machine='ARM, EABI5' ;;
  arm64) machine='ARM aarch64' ;;
  *) machine='' ;;
esac
for pf in "libaprotocol1 usr/lib/$multiarch/libaprotocol.so.1.0.0" "aprotocol-tools usr/bin/aprotocol"; do
  read -r pkg path <<< "$pf"
  what=$(dpkg-deb --fsys-tarfile "$(deb "$pkg")" | tar -xO "./$path" | file -b -)
  [ -z "$machine" ] || grep -qF -- "$machine" <<< "$what" || problem "$pkg: $path is not $arch: $what"
  grep -q ', stripped' <<< "$what" || problem "$pkg: $path is not stripped: $what"
done

# Lintian, Debian's own check of packages: no error.
if ! lintian --fail-on error "$(deb libaprotocol1)" "$(deb libaprotocol-dev)" "$(deb aprotocol-tools)" \
     2> >(grep -v 'running with root privileges' >&2); then
  problem "lintian finds errors in the packages (above)"
fi

[ $fail = 0 ] && echo "debs-check: libaprotocol1, libaprotocol-dev and aprotocol-tools ${version} ${arch}: ok"
exit $fail
