#!/usr/bin/env bash
# Runs a Windows build's tests under Wine on the X server this is started on,
# with one Wine server kept up for the whole run, and lists at the end the
# tests that do not apply on Windows, each with why.
#
#   tools/windows/run-tests.sh BUILD_DIR
set -euo pipefail

build_dir=$(realpath "$1")
export WINEPREFIX=$build_dir/wineprefix
export WINEDEBUG=-all
# A server left from an earlier run may belong to an X server that is gone.
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k || true' EXIT
# The first program started brings up Wine's desktop; it is done once here
# rather than inside the first tests, which would wait on one another.
"$build_dir/wine-run.sh" cmd /c exit >/dev/null 2>&1

status=0
ctest --test-dir "$build_dir" --output-on-failure -j4 || status=$?
echo
echo "Tests that do not apply on Windows:"
ctest --test-dir "$build_dir" -N -V 2>/dev/null \
    | sed -n 's/.*"echo" "\(.* does not apply on Windows: .*\)"$/  \1/p'
exit $status
