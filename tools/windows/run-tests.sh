#!/usr/bin/env bash
# Runs a Windows build's tests under Wine on the X server this is started on,
# with one Wine server kept up for the whole run, and lists at the end the
# tests that do not apply on Windows, each with why. It fails when any test
# fails, except for the cases below, which fail under Wine 8 though not on
# Windows, each shown apart by a narrower case: they run and are reported
# as failing like any other, and are listed again at the end, but only a
# failure of anything else fails the command.
#
#   tools/windows/run-tests.sh BUILD_DIR
set -euo pipefail

known_under_wine=(
    # Wine's Schannel is built on GnuTLS, which reports a plain answer to a
    # TLS hello as a closed connection, not as a failed handshake.
    "TestCheckersClient::troubleEndsInAFailureResult(TLS to a plain server)"
    "TestCheckersClient::tlsToAPlainServerFailsInTheHandshake()"
    # A socket under Wine 8 that waits to write is not always told that its
    # peer has reset the connection; the stand-in servers try their writes
    # again, so that the tests of the client do not hang on it.
    "TestCheckersClient::senderHearsOfAResetWhileWaitingToWrite()"
    # Wine 8 does not know Windows 10's second per-monitor DPI mode.
    "DpiAwarenessTest::systemKnowsTheSecondPerMonitorForm()"
    "DpiAwarenessTest::windowUsesTheSecondPerMonitorForm()"
)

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

# CTest's logs of each run, kept before the next one and the listing below,
# which write them anew.
results=$(mktemp -d)
trap 'wineserver -k || true; rm -rf "$results"' EXIT
status=0
run_tests() {
    local run_status=0
    ctest --test-dir "$build_dir" --output-on-failure "$@" || run_status=$?
    cat "$build_dir/Testing/Temporary/LastTest.log" >>"$results/LastTest.log"
    ((run_status)) || return 0
    status=$run_status
    cat "$build_dir/Testing/Temporary/LastTestsFailed.log" >>"$results/LastTestsFailed.log"
}
# The zip's test ends the window it opened by the program's name, with
# taskkill, which ends every sorvane.exe of the Wine server, those of the
# command-line tests among them (as if they had ended with 0): so it runs
# after the others, alone.
alone='^windows_zip$'
run_tests -j4 -E "$alone"
run_tests -R "$alone"
echo
echo "Tests that do not apply on Windows:"
ctest --test-dir "$build_dir" -N -V 2>/dev/null \
    | sed -n 's/.*"echo" "\(.* does not apply on Windows: .*\)"$/  \1/p'
((status)) || exit 0

# A failed test whose every failing case is a known one, and which failed
# by its cases rather than by a crash or a timeout, does not count.
log=$results/LastTest.log
unexpected=0
while IFS=: read -r _ name; do
    section=$(sed -n "/^[0-9]*\/[0-9]* Test: $name\$/,/^\"$name\" end time/p" "$log")
    failures=$(sed -n 's/^FAIL!  : \([^ ]*)\).*/\1/p' <<<"$section")
    if [ -z "$failures" ] || ! grep -q "^Test Failed.$" <<<"$section"; then
        unexpected=1
        continue
    fi
    while read -r failure; do
        printf '%s\n' "${known_under_wine[@]}" | grep -qxF "$failure" || unexpected=1
    done <<<"$failures"
done <"$results/LastTestsFailed.log"
if ((unexpected)); then
    exit $status
fi
echo
echo "Failing under Wine as known, and not on Windows:"
printf '  %s\n' "${known_under_wine[@]}"
exit 0
