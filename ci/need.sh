#!/usr/bin/env bash
# Installs the Debian packages a CI stage needs and lacks (as root), or fails
# with the apt-get line to run.
#
#   ci/need.sh NAME PACKAGE...        (NAME labels the message)
set -euo pipefail
name=$1
shift
need=()
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
[ ${#need[@]} -gt 0 ] || exit 0
if [ "$(id -u)" -ne 0 ]; then echo "$name: missing ${need[*]} (apt-get install ${need[*]})" >&2; exit 1; fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
