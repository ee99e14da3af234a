#!/usr/bin/env bash
# Installs Sorvane silently with its installer, for the current user and
# without administrator rights, checks what it put where (the program in the
# user's programs folder, a Start-menu entry, an entry among the installed
# programs), runs the installed program, uninstalls it silently, and checks
# that nothing it added is left.
#
#   windows_installer.sh WINE_RUN INSTALLER WORK_DIR
set -euo pipefail

wine_run=$1
installer=$2
work=$3
fail() { echo "$*"; exit 1; }
unix_path() { "$wine_run" winepath -u "$1" | tr -d '\r'; }
windows_variable() { "$wine_run" cmd /c echo "%$1%" | tr -d '\r'; }

rm -rf "$work"
mkdir -p "$work"
export SORVANE_WINE_BARE=1
drive_c=$(unix_path 'C:\')
install_dir=$(unix_path "$(windows_variable LOCALAPPDATA)\\Programs\\Sorvane")
shortcut=$(unix_path "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Sorvane.lnk")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'

# Everything below C:\ except the temporary folders and Wine's own system
# folder, which Wine itself writes to as programs run.
tree() { (cd "$drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort); }
tree >"$work/before"
[ ! -e "$install_dir" ] || fail "$install_dir is there before the install"

"$wine_run" "$installer" /S || fail "the silent install failed"
[ -f "$install_dir/sorvane.exe" ] || fail "no sorvane.exe in $install_dir"
[ -f "$install_dir/platforms/qwindows.dll" ] || fail "no platforms/qwindows.dll in $install_dir"
[ -f "$install_dir/uninstall.exe" ] || fail "no uninstaller in $install_dir"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
"$wine_run" reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || fail "no $uninstall_key"

version=$("$wine_run" "$install_dir/sorvane.exe" --version)
[ "$version" = "sorvane 1.0.0.0" ] || fail "the installed program's --version said '$version'"

# The uninstaller runs from a copy of itself in the temporary folder, so that
# it can remove its own file, and returns before that copy has finished.
"$wine_run" "$install_dir/uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 120); do
    [ -e "$install_dir" ] || [ -e "$shortcut" ] || break
    sleep 0.5
done
[ ! -e "$install_dir" ] || fail "$install_dir is left after the uninstall: $(cd "$install_dir" && find .)"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left after the uninstall"
if "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "$uninstall_key is left after the uninstall"
fi
tree >"$work/after"
diff -u "$work/before" "$work/after" || fail "the uninstall left the files above behind"
echo "installed, ran and uninstalled, leaving nothing behind"
