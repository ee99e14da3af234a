#!/usr/bin/env bash
# The real program's window carries the program's icon (_NET_WM_ICON), so X11
# task bars and switchers show it: from the desktop's icon theme when the theme
# has com.quembly.Sorvane, else the copy built into the program.
#   window_icon.sh <sorvane>
set -u
source "$(dirname "$0")/xprogram.sh"
program=$1

work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill $pid 2>/dev/null; rm -rf "$work"' EXIT

# Reads the sizes in the window's _NET_WM_ICON once it is set.
icon_sizes() {
    local window=$1 sizes
    for _ in $(seq 100); do
        sizes=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
        [ -n "$sizes" ] && { echo "$sizes"; return; }
        sleep 0.1
    done
}

start() {
    env "$@" SORVANE_HTML_CHECKER=http://127.0.0.1:9/ SORVANE_CSS_CHECKER=http://127.0.0.1:9/ "$program" &
    pid=$!
    wait_for_window
}

stop() { kill $pid 2>/dev/null; wait $pid 2>/dev/null; pid=; }

# No icon theme anywhere: the built-in icon, at every size it is drawn in and
# at no other, whatever the scale: none scaled from another, none twice.
mkdir -p "$work/empty"
drawn="Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) "
for scale in 1 1.5 2; do
    start XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$work/empty" QT_SCALE_FACTOR=$scale
    sizes=$(icon_sizes "$window")
    [ "$sizes" = "$drawn" ] || fail "at scale $scale the built-in icon is handed over as '$sizes'"
    stop
done

# A theme that has the icon at one size only: that one is taken, not the
# built-in icon's five.
theme="$work/themed/icons/hicolor"
mkdir -p "$theme/16x16/apps"
printf '[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n' > "$theme/index.theme"
cp "$(dirname "$0")/../../assets/icons/sorvane-16.png" "$theme/16x16/apps/com.quembly.Sorvane.png"
start XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$work/themed"
sizes=$(icon_sizes "$window")
[ "$sizes" = "Icon (16 x 16) " ] || fail "the theme's icon was not used: '$sizes'"
stop
echo "the window carries the program's icon"
