#!/usr/bin/env bash
# Measures the wizard against Qt's own floor, all on one Xvfb server that this
# script starts: start-up to the first painted frame (hyperfine, the two
# programs alternating round by round), peak memory (/usr/bin/time -v), the CPU
# time of the real program idle on page 1 for 10 s, and the cost of one tick
# of the progress animation.
#
#   bench/run.sh [build dir]     default: build-bench
#
# Environment: BENCH_ROUNDS (default 5) rounds of BENCH_RUNS (default 6) timed
# runs of each program, BENCH_MEMORY_RUNS (default 7), BENCH_IDLE_SECONDS (10).
set -euo pipefail

cd "$(dirname "$0")/.."
build_dir=${1:-build-bench}
rounds=${BENCH_ROUNDS:-5}
runs_per_round=${BENCH_RUNS:-6}
memory_runs=${BENCH_MEMORY_RUNS:-7}
idle_seconds=${BENCH_IDLE_SECONDS:-10}

packages=(
    cmake g++ make pkg-config help2man
    qt6-base-dev qt6-qpa-plugins libgl-dev
    fontconfig fonts-urw-base35 fonts-texgyre
    hyperfine time xvfb xauth jq
)

source tools/install-missing.sh

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

install_missing "${packages[@]}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_BUILD_TESTS=OFF -DSORVANE_BUILD_BENCH=ON
fi
cmake --build "$build_dir" -j"$(nproc)" --target sorvane bench_startup_sorvane bench_startup_minimal bench_startup_phases bench_tick

sorvane=$(realpath "$build_dir/app/sorvane")
startup_sorvane=$(realpath "$build_dir/bench/bench_startup_sorvane")
startup_minimal=$(realpath "$build_dir/bench/bench_startup_minimal")
startup_phases=$(realpath "$build_dir/bench/bench_startup_phases")
tick=$(realpath "$build_dir/bench/bench_tick")

work=$(mktemp -d)
xvfb_pid=
idle_pid=
cleanup() {
    [ -z "$idle_pid" ] || kill "$idle_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 90 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
export XAUTHORITY=$work/Xauthority
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add ":$display" . "$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo
echo "== Start-up to the first painted frame: $rounds rounds of $runs_per_round runs each, alternating"
for round in $(seq "$rounds"); do
    if ((round % 2)); then order=("$startup_minimal" "$startup_sorvane"); else order=("$startup_sorvane" "$startup_minimal"); fi
    hyperfine -N --style basic --warmup 2 --runs "$runs_per_round" \
        --export-json "$work/round$round.json" "${order[@]}" >"$work/round$round.txt"
done
startup_ms() {
    jq -r --arg command "$1" '.results[] | select(.command == $command) | .times[] | . * 1000' \
        "$work"/round*.json | median
}
sorvane_ms=$(startup_ms "$startup_sorvane")
minimal_ms=$(startup_ms "$startup_minimal")
runs_each=$((rounds * runs_per_round))

echo "== Stages of the start-up: $memory_runs runs each, alternating"
: >"$work/phases-sorvane"
: >"$work/phases-minimal"
for _ in $(seq "$memory_runs"); do
    "$startup_phases" --minimal >>"$work/phases-minimal" 2>/dev/null
    "$startup_phases" >>"$work/phases-sorvane" 2>/dev/null
done
stage_ms() {
    grep -F -- "$2" "$1" | awk '{ print $(NF - 1) }' | median
}
stages_report=$(
    printf '  %-42s %9s %9s\n' "" minimal sorvane
    for stage in "application created" "window built" "window shown" "first paint event" \
                 "frame painted and flushed" "frame taken by the X server"; do
        printf '  %-42s %6.1f ms %6.1f ms\n' "$stage" "$(stage_ms "$work/phases-minimal" "$stage")" \
            "$(stage_ms "$work/phases-sorvane" "$stage")"
    done
    echo "  ingredients of the wizard's window, each timed on its own:"
    grep '^  ' "$work/phases-sorvane" | sed 's/ *[0-9.]* ms$//' | sort -u | while read -r ingredient; do
        printf '    %-48s %6.2f ms\n' "$ingredient" "$(stage_ms "$work/phases-sorvane" "$ingredient")"
    done
)

echo "== Peak memory (maximum resident set size): $memory_runs runs each, alternating"
peak_kb() {
    /usr/bin/time -v -o "$work/time.txt" "$1" >/dev/null 2>&1
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt"
}
: >"$work/rss-sorvane"
: >"$work/rss-minimal"
for _ in $(seq "$memory_runs"); do
    peak_kb "$startup_minimal" >>"$work/rss-minimal"
    peak_kb "$startup_sorvane" >>"$work/rss-sorvane"
done
sorvane_kb=$(median <"$work/rss-sorvane")
minimal_kb=$(median <"$work/rss-minimal")

echo "== CPU time of the real program idle on page 1 for $idle_seconds s"
cpu_ticks() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
run_ns() {
    cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'
}
"$sorvane" >/dev/null 2>&1 &
idle_pid=$!
sleep 3
kill -0 "$idle_pid" 2>/dev/null || { echo "sorvane ended on its own" >&2; exit 1; }
ticks_before=$(cpu_ticks "$idle_pid")
ns_before=$(run_ns "$idle_pid")
sleep "$idle_seconds"
ticks_after=$(cpu_ticks "$idle_pid")
ns_after=$(run_ns "$idle_pid")
kill "$idle_pid"
wait "$idle_pid" 2>/dev/null || true
idle_pid=
clock_ticks=$(getconf CLK_TCK)
idle_stat_ms=$(( (ticks_after - ticks_before) * 1000 / clock_ticks ))
idle_sched_ms=$(awk -v a="$ns_before" -v b="$ns_after" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')

echo "== One tick of the progress animation"
tick_report=$("$tick" 2>/dev/null)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v limit="$2" 'BEGIN { print (r <= limit) ? "within target" : "OVER TARGET" }'; }
startup_ratio=$(ratio "$sorvane_ms" "$minimal_ms")
memory_ratio=$(ratio "$sorvane_kb" "$minimal_kb")
idle_verdict=$(awk -v ms="$idle_sched_ms" 'BEGIN { print (ms < 10) ? "within target" : "OVER TARGET" }')

cat <<REPORT

Sorvane benchmarks ($(nproc) cores, Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6), Xvfb :$display)

start-up to first frame, median of $runs_each runs:
  sorvane window   $(printf '%7.1f' "$sorvane_ms") ms
  minimal window   $(printf '%7.1f' "$minimal_ms") ms
  ratio            $startup_ratio   (target <= 1.15: $(verdict "$startup_ratio" 1.15))
time since main() at the end of each stage, median of $memory_runs runs:
$stages_report
peak resident memory, median of $memory_runs runs:
  sorvane window   $(printf '%7d' "$sorvane_kb") KiB
  minimal window   $(printf '%7d' "$minimal_kb") KiB
  ratio            $memory_ratio   (target <= 1.15: $(verdict "$memory_ratio" 1.15))
idle on page 1 for $idle_seconds s:
  CPU time         $idle_sched_ms ms by the scheduler, $idle_stat_ms ms by utime+stime   (target < 10 ms: $idle_verdict)
animation:
$(sed 's/^/  /' <<<"$tick_report")
REPORT
