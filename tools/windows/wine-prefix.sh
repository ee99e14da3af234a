#!/usr/bin/env bash
# Makes a Wine prefix for Sorvane's tests once, and sets it up for them on
# every run: Wine's Mono and Gecko
# add-ons are switched off before the prefix exists, so that it never tries
# to fetch them; its crash dialog is off, so that a crashing test ends
# instead of waiting for a click; windows open in a virtual desktop of their
# own, much faster to draw in than bare windows on Xvfb, large enough for the
# window at 200 %; and no menu entries are written to the Linux desktop.
#
#   tools/windows/wine-prefix.sh PREFIX
set -euo pipefail

export WINEPREFIX=$1
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/.sorvane-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    touch "$WINEPREFIX/.sorvane-ready"
fi
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1920x1440 /f >/dev/null
wineserver -w
