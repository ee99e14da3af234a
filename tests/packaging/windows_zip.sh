#!/usr/bin/env bash
# Unpacks the Windows zip into a folder of its own, whose name has spaces and
# letters outside ASCII, and runs the program from there with nothing of the
# build or of Qt on Wine's PATH: it answers --version, finds its network
# module for --check, and opens its window on Qt's Windows platform, loading
# the platform and style plugins from its own folder.
#
#   windows_zip.sh WINE_RUN ZIP WORK_DIR
set -euo pipefail

wine_run=$1
zip=$2
work=$3
fail() { echo "$*"; exit 1; }

rm -rf "$work"
folder="$work/Unpacked here, café"
mkdir -p "$folder"
(cd "$folder" && unzip -q "$zip")
program="$folder/Sorvane/sorvane.exe"
[ -f "$program" ] || fail "the zip has no Sorvane/sorvane.exe"
export WINEPATH=

version=$("$wine_run" "$program" --version)
[ "$version" = "sorvane 1.0.0.0" ] || fail "--version said '$version'"

status=0
"$wine_run" "$program" --check http://www.example.com/ >"$work/check.out" 2>"$work/check.err" || status=$?
[ "$status" -eq 1 ] || fail "--check against a closed port ended with $status, not 1"
grep -q "could not be reached" "$work/check.err" \
    || fail "--check did not reach the network module: $(cat "$work/check.err")"

QT_QPA_PLATFORM=windows QT_DEBUG_PLUGINS=1 QT_FORCE_STDERR_LOGGING=1 \
    "$wine_run" "$program" 2>"$work/window.err" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 8
kill -0 $pid 2>/dev/null || fail "the window ended on its own: $(cat "$work/window.err")"
"$wine_run" taskkill /f /im sorvane.exe >/dev/null 2>&1 || true
wait $pid || true
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
    grep -q "Sorvane/$plugin" "$work/window.err" || fail "$plugin was not loaded from the program's folder"
done
if grep -q "could not be\|Could not load\|not found" "$work/window.err"; then
    fail "the window started with trouble: $(grep "could not be\|Could not load\|not found" "$work/window.err")"
fi
echo "the zip runs from $folder"
