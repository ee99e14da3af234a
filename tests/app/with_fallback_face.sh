#!/usr/bin/env bash
# Runs a test with SORVANE_EXPECTED_FACE set to the face fontconfig falls back
# to for FAMILY under the configuration in FONTCONFIG_FILE. Refuses to run it
# while fontconfig still lists one of the faces the configuration is meant to
# leave out, or finds no face at all: the test would not see the fallback.
#   with_fallback_face.sh FAMILY LEFT-OUT[,LEFT-OUT...] COMMAND...
set -euo pipefail
family=$1
IFS=, read -r -a left_out <<<"$2"
shift 2

for each in "${left_out[@]}"; do
    listed=$(fc-list "$each" family)
    [ -z "$listed" ] || { echo "fontconfig still lists '$each', which is meant to be left out: $listed" >&2; exit 1; }
done
face=$(fc-match -f '%{family[0]}' "$family")
[ -n "$face" ] || { echo "fontconfig has no face for '$family'" >&2; exit 1; }
echo "the face fontconfig falls back to for '$family': $face"
SORVANE_EXPECTED_FACE=$face exec "$@"
