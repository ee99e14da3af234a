#!/usr/bin/env bash
# Starts the real program on an X server: one window with its caption and a
# 447 x 548 client area, still running after a while, and gone once closed.
set -u
program=$1
closewindow=$2
"$program" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quembly - Website Sorvane$' | head -n 1)
[ -n "$window" ] || { echo "no window with the caption appeared"; exit 1; }
count=$(xdotool search --onlyvisible --name 'Sorvane' | wc -l)
[ "$count" -eq 1 ] || { echo "expected one window, found $count"; exit 1; }

size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "447x548" ] || { echo "client area is $size, expected 447x548"; exit 1; }

sleep 3
kill -0 $pid 2>/dev/null || { echo "the program ended on its own"; exit 1; }

"$closewindow" "$window"
for _ in $(seq 150); do
    kill -0 $pid 2>/dev/null || { wait $pid; exit 0; }
    sleep 0.1
done
echo "the program kept running after its window was closed"
exit 1
