#!/usr/bin/env bash
# Installs Sorvane silently with its installer, for the current user and
# without administrator rights, checks what it put where (the program in the
# user's programs folder, a Start-menu entry, an entry among the installed
# programs with its size, links and version), runs the installed program,
# installs again over it, and checks that neither the installer nor the
# uninstaller touches anything while the program runs: silent, both say so
# with their exit status; run as a user runs them, both ask to close it. Then it uninstalls silently and checks that nothing it
# added is left; and once more in a folder of the user's choosing, which a
# second install without a folder goes to again.
#
#   windows_installer.sh WINE_RUN INSTALLER WORK_DIR INSTALLERCLICKER
set -euo pipefail

wine_run=$1
installer=$2
work=$3
clicker=$4
fail() { echo "$*"; exit 1; }
unix_path() { "$wine_run" winepath -u "$1" | tr -d '\r'; }
windows_path() { "$wine_run" winepath -w "$1" | tr -d '\r'; }
windows_variable() { "$wine_run" cmd /c echo "%$1%" | tr -d '\r'; }
# A value of the uninstall entry, as reg prints it. Wine's reg now and then
# fails to answer while other Windows programs of the suite run; a value
# that is there is asked for again, up to three times.
entry_value() {
    local answer='' attempt
    for attempt in 1 2 3; do
        answer=$("$wine_run" reg query "$uninstall_key" /v "$1" 2>/dev/null) && [[ $answer == *"$1"* ]] && break
    done
    printf '%s\n' "$answer" | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

rm -rf "$work"
mkdir -p "$work"
export SORVANE_WINE_BARE=1
drive_c=$(unix_path 'C:\')
default_dir=$(unix_path "$(windows_variable LOCALAPPDATA)\\Programs\\Sorvane")
shortcut=$(unix_path "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Sorvane.lnk")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'

# What an earlier run that failed half-way may have left in the prefix.
"$wine_run" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
rm -rf "$default_dir" "$(unix_path 'C:\Chosen place')" "$shortcut"

# Everything below C:\ except the temporary folders and Wine's own system
# folder, which Wine itself writes to as programs run.
tree() { (cd "$drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort); }
tree >"$work/before"
[ ! -e "$default_dir" ] || fail "$default_dir is there before the install"

check_installed() {
    local dir=$1
    [ -f "$dir/sorvane.exe" ] || fail "no sorvane.exe in $dir"
    [ -f "$dir/sorvane.com" ] || fail "no sorvane.com in $dir"
    [ -f "$dir/platforms/qwindows.dll" ] || fail "no platforms/qwindows.dll in $dir"
    [ -f "$dir/uninstall.exe" ] || fail "no uninstaller in $dir"
    [ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
    [ "$(entry_value InstallLocation)" = "$(windows_path "$dir")" ] \
        || fail "the uninstall entry gives '$(entry_value InstallLocation)' as the folder, not $dir"
    [ "$(entry_value DisplayVersion)" = "1.0.0.0" ] || fail "DisplayVersion is '$(entry_value DisplayVersion)'"
    [ "$(entry_value URLInfoAbout)" = "https://www.quembly.com/" ] || fail "URLInfoAbout is '$(entry_value URLInfoAbout)'"
    [ "$(entry_value HelpLink)" = "https://www.quembly.com/contact-us/" ] || fail "HelpLink is '$(entry_value HelpLink)'"
    # In KiB: the folder holds some 29 MiB.
    local size
    size=$(($(entry_value EstimatedSize)))
    ((size > 20000 && size < 60000)) || fail "EstimatedSize is $size KiB, not the folder's size"
    local version
    version=$("$wine_run" "$dir/sorvane.exe" --version)
    [ "$version" = "sorvane 1.0.0.0" ] || fail "the installed program's --version said '$version'"
}

# The uninstaller runs from a copy of itself in the temporary folder, so that
# it can remove its own file, and returns before that copy has finished.
uninstall() {
    local dir=$1
    "$wine_run" "$dir/uninstall.exe" /S || fail "the silent uninstall failed"
    for _ in $(seq 120); do
        [ -e "$dir" ] || [ -e "$shortcut" ] || break
        sleep 0.5
    done
    [ ! -e "$dir" ] || fail "$dir is left after the uninstall: $(cd "$dir" && find .)"
    [ ! -e "$shortcut" ] || fail "the Start-menu entry is left after the uninstall"
    if "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; then
        fail "$uninstall_key is left after the uninstall"
    fi
}

"$wine_run" "$installer" /S || fail "the silent install failed"
check_installed "$default_dir"
"$wine_run" "$installer" /S || fail "the silent install over the installed one failed"
check_installed "$default_dir"

# The program, kept running by a checker that takes the connection and never
# answers; it has loaded its DLLs once the checker is asked.
checker_log=$work/checker.log
python3 -c '
import signal, socket
server = socket.create_server(("127.0.0.1", 0))
print(server.getsockname()[1], flush=True)
connection, _ = server.accept()
print("asked", flush=True)
signal.pause()
' >"$checker_log" &
checker=$!
program=
trap 'kill $checker $program 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [ -s "$checker_log" ] && break
    sleep 0.1
done
port=$(head -n 1 "$checker_log")
[ -n "$port" ] || fail "the stand-in checker did not start"
"$wine_run" "$default_dir/sorvane.exe" --check http://www.example.com/ --timeout 600 \
    --html-checker "http://127.0.0.1:$port/" --css-checker "http://127.0.0.1:$port/" >/dev/null 2>&1 &
program=$!
for _ in $(seq 300); do
    grep -q asked "$checker_log" && break
    sleep 0.1
done
grep -q asked "$checker_log" || fail "the installed program did not start asking"

(cd "$default_dir" && find . -type f -exec md5sum {} + | sort) >"$work/files-before"
status=0
"$wine_run" "$installer" /S || status=$?
[ "$status" -ne 0 ] || fail "the silent install over a running Sorvane ended with 0"
# The uninstaller waits for its copy, and gives its status, when told where
# the program is installed.
status=0
"$wine_run" "$default_dir/uninstall.exe" /S "_?=$(windows_path "$default_dir")" || status=$?
[ "$status" -ne 0 ] || fail "the silent uninstall of a running Sorvane ended with 0"
# Run as a user runs them, each asks to close Sorvane; cancelled, each ends
# with 2.
# The installer's first page shows the notice of what it installs under which
# licence.
for asker in "$installer" "$default_dir/uninstall.exe"; do
    status=0
    shown=()
    if [ "$asker" = "$installer" ]; then
        "$wine_run" "$asker" &
        shown=("Sorvane itself is under the MIT licence")
    else
        "$wine_run" "$asker" "_?=$(windows_path "$default_dir")" &
    fi
    asking=$!
    question=$("$wine_run" "$clicker" 60 "${shown[@]}" | tr -d '\r') || fail "$(basename "$asker"): $question"
    wait $asking || status=$?
    [ "$status" -eq 2 ] || fail "$(basename "$asker") ended with $status after its question was cancelled, not 2"
    [[ "$question" == "Sorvane is running from "* ]] || fail "$(basename "$asker") asked: $question"
    echo "$(basename "$asker") asked: $question"
done
(cd "$default_dir" && find . -type f -exec md5sum {} + | sort) >"$work/files-after"
diff -u "$work/files-before" "$work/files-after" \
    || fail "the installer or the uninstaller changed the files of a running Sorvane"
check_installed "$default_dir"
kill $checker
wait $program || true

uninstall "$default_dir"
tree >"$work/after"
diff -u "$work/before" "$work/after" || fail "the install, reinstall and uninstall left the files above behind"

# A folder of the user's own, below a folder that the install makes.
custom_dir=$(unix_path 'C:\Chosen place\Sorvane')
# The installer takes /D= only unquoted, last, as cmd passes it on.
"$wine_run" cmd /c "$(windows_path "$installer") /S /D=C:\Chosen place\Sorvane" \
    || fail "the silent install into C:\\Chosen place failed"
check_installed "$custom_dir"
"$wine_run" "$installer" /S || fail "the second install, into the folder of the first, failed"
check_installed "$custom_dir"
[ ! -e "$default_dir" ] || fail "the second install went into $default_dir, not into the first one's folder"
uninstall "$custom_dir"
tree >"$work/after"
diff -u "$work/before" "$work/after" || fail "the install into C:\\Chosen place left the files above behind"
echo "installed, reinstalled, refused while running, and uninstalled, leaving nothing behind"
