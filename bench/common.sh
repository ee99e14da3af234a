# Shared by the benchmark scripts, sourced from the source root: installs
# what is missing and builds the benchmark targets, and starts a stand-in
# checker on loopback.

source tools/install-missing.sh

# bench_build BUILD_DIR PACKAGES... -- TARGETS...
# Two build jobs at most, so that a build does not crowd a machine that is
# about to be measured.
bench_build() {
    local dir=$1 packages=() targets=()
    shift
    while (($#)) && [ "$1" != -- ]; do packages+=("$1"); shift; done
    [ "${1:-}" != -- ] || shift
    targets=("$@")
    install_missing "${packages[@]}"
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_BUILD_TESTS=OFF -DSORVANE_BUILD_BENCH=ON
    fi
    local jobs
    jobs=$(nproc)
    ((jobs <= 2)) || jobs=2
    cmake --build "$dir" -j"$jobs" --target "${targets[@]}"
}

# bench_workdir: sets work to a new folder, removed at the end with the
# stand-in checker (server_pid) stopped.
bench_workdir() {
    work=$(mktemp -d)
    server_pid=
    trap '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
    trap 'exit 1' INT TERM
}

# start_standin OUTPUT_FILE COMMAND...: starts a checker that writes its port
# on its first line to OUTPUT_FILE (its errors to OUTPUT_FILE.err); sets
# server_pid and port, or ends the script saying why.
start_standin() {
    local out=$1
    shift
    : >"$out"
    "$@" >"$out" 2>"$out.err" &
    server_pid=$!
    port=
    for _ in $(seq 100); do
        port=$(head -1 "$out")
        [ -z "$port" ] || return 0
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "the stand-in checker did not start: $(cat "$out.err")" >&2
    exit 1
}

# fetch_vnu: the Nu Html Checker's jar, fetched once with npm into
# $vnu_cache as the tests fetch it; prints its path, or why it could not be
# had. Its log goes to $work/npm.log.
fetch_vnu() {
    local jar=$vnu_cache/package/build/dist/vnu.jar
    if [ ! -f "$jar" ]; then
        mkdir -p "$vnu_cache"
        command -v npm >/dev/null || { echo "npm is not installed"; return 1; }
        (cd "$vnu_cache" && npm pack vnu-jar --fetch-retries=1 --fetch-timeout=60000 --no-update-notifier \
            >"$work/npm.log" 2>&1) || { echo "npm pack vnu-jar failed: $(tail -1 "$work/npm.log")"; return 1; }
        local tarball
        tarball=$(ls -t "$vnu_cache"/vnu-jar-*.tgz 2>/dev/null | head -1)
        [ -n "$tarball" ] || { echo "npm pack vnu-jar left no package"; return 1; }
        tar -xzf "$tarball" -C "$vnu_cache" package/build/dist/vnu.jar || { echo "vnu.jar could not be unpacked"; return 1; }
    fi
    echo "$jar"
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# start_vnu JAR: starts the Nu Html Checker of JAR on a free loopback port,
# its log in $work/vnu.log, and waits until it answers there; sets vnu_port
# and vnu_pid. Fails, with the log's last line in vnu_problem, when it did
# not start.
start_vnu() {
    vnu_port=
    for _ in $(seq 50); do
        local candidate=$((20000 + RANDOM % 20000))
        port_open "$candidate" || { vnu_port=$candidate; break; }
    done
    java -Dnu.validator.servlet.bind-address=127.0.0.1 -Dnu.validator.servlet.allow-forbidden-hosts=true \
        -Dnu.validator.servlet.allowed-address-type=all -cp "$1" nu.validator.servlet.Main "$vnu_port" \
        >"$work/vnu.log" 2>&1 &
    vnu_pid=$!
    for _ in $(seq 240); do
        port_open "$vnu_port" && return 0
        kill -0 "$vnu_pid" 2>/dev/null || break
        sleep 0.5
    done
    port_open "$vnu_port" && return 0
    vnu_problem=$(tail -1 "$work/vnu.log")
    return 1
}
