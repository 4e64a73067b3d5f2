#!/usr/bin/env bash
# The tool's field lists against the header's records: same records, same
# fields, same order, so that no value a callback receives goes unprinted
# and no field of an input record is out of reach.
#   record_fields.sh TOOL include/AProtocol.h
set -euo pipefail
here=$(dirname "$0")
# shellcheck disable=SC2086  # a cross build's emulator may come with options
diff -u --label header --label tool <(bash "$here/header_records.sh" "$2") \
    <(${APROTOCOL_TOOL_EMULATOR:-} "$1" list --records | sort)
