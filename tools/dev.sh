#!/usr/bin/env bash
# Sets up a Debian 12 machine for Sorvane and builds it, then starts the
# wizard (run) or runs the whole test suite (test), or builds it for Windows
# and tests it there under Wine (windows).
#
#   tools/dev.sh run     install what is missing, build, start the wizard
#   tools/dev.sh test    install what is missing, build, run every test;
#                        then again in a build with AddressSanitizer and
#                        UndefinedBehaviorSanitizer, then the fuzzers
#   tools/dev.sh windows install what is missing, build Qt for Windows once
#                        (kept in ~/.cache/sorvane), build Sorvane, its zip
#                        and its installer for Windows, run the tests that
#                        apply there under Wine in Xvfb
#
# -j N after the command (tools/dev.sh test -j 4) builds and runs the tests
# N at a time; the default is the number of processors.
set -euo pipefail

cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}

usage() {
    echo "usage: tools/dev.sh run | test | windows [-j N]" >&2
    exit 2
}

command=${1:-}
(($# == 0)) || shift
jobs=
while (($#)); do
    case $1 in
    -j) (($# >= 2)) || usage; jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) usage ;;
    esac
done
[ -z "$jobs" ] || [[ $jobs =~ ^[1-9][0-9]*$ ]] || usage

packages=(
    cmake g++ make pkg-config help2man
    qt6-base-dev qt6-qpa-plugins libgl-dev
    # gzip'd answers and sitemaps are inflated with zlib
    zlib1g-dev
    fontconfig fonts-urw-base35 fonts-texgyre
)
# DejaVu Sans is Debian's default face, the one the window falls back to when
# neither of its substitutes is installed; other fonts can satisfy fontconfig
# without it, so it is named here for the tests of that fallback.
test_packages=(
    fonts-dejavu-core
    xvfb xauth xkb-data x11-xkb-utils xdotool x11-utils libxcb1-dev
    desktop-file-utils appstream appstream-compose dpkg-dev file lintian binutils
    clang libclang-rt-dev
    python3 python3-pyatspi at-spi2-core dbus-daemon
    # starts a session bus for a program that finds none on an X display;
    # the suite must keep every program it starts from doing so
    dbus-x11
    # reads the JUnit report of a run of many addresses back, as CI servers do
    python3-junitparser
    openbox orca
    default-jre-headless
    # the HTML report is opened in it, headless, by its browser test
    chromium
    # strace and ip watch, in a network namespace of its own, that the suite
    # reaches only loopback
    strace iproute2
)
# npm fetches the Nu Html Checker, puppeteer-core and axe-core for their tests; a Node.js that brings its own
# npm conflicts with Debian's package, so that is only installed when missing.
command -v npm >/dev/null || test_packages+=(npm)
windows_packages=(
    cmake ninja-build dpkg-dev qt6-base-dev fonts-urw-base35 fonts-dejavu-core
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    wine wine64 nsis icoutils unzip
    xvfb xauth
)

source tools/install-missing.sh

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"${jobs:-$(nproc)}"
}

sanitize_flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

case "$command" in
run)
    install_missing "${packages[@]}"
    build "$build_dir" -DSORVANE_BUILD_TESTS=OFF -DSORVANE_BUILD_BENCH=OFF
    if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "Sorvane needs a display and none was found; on a machine without one, run" \
             "'QT_QPA_PLATFORM=vnc tools/dev.sh run'. Qt's VNC server has no password and listens on" \
             "every interface: keep port 5900 firewalled, reach it with 'ssh -L 5900:localhost:5900 host'" \
             "and connect a VNC viewer to localhost:5900 on your side." >&2
        exit 1
    fi
    exec "$build_dir/bin/sorvane"
    ;;
test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    build "$build_dir" -DSORVANE_BUILD_TESTS=ON -DSORVANE_BUILD_BENCH=OFF
    ctest --test-dir "$build_dir" --output-on-failure -j"${jobs:-$(nproc)}"

    build "$build_dir-sanitize" -DSORVANE_BUILD_TESTS=ON -DSORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS="$sanitize_flags" -DCMAKE_EXE_LINKER_FLAGS="$sanitize_flags"
    ASAN_OPTIONS=detect_leaks=1 \
        LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp" \
        UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$build_dir-sanitize" --output-on-failure -j"${jobs:-$(nproc)}"

    tests/fuzz/run.sh "$build_dir-fuzz"
    ;;
windows)
    install_missing "${windows_packages[@]}"
    toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
    qt_prefix=$(tools/windows/build-qt.sh "$toolchain")
    windows_dir=$(realpath -m "${SORVANE_WINDOWS_BUILD_DIR:-build-windows}")
    cmake -S . -B "$windows_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$qt_prefix" \
        -DCMAKE_FIND_ROOT_PATH="$qt_prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DSORVANE_BUILD_TESTS=ON -DSORVANE_BUILD_BENCH=OFF
    if [ -z "$jobs" ]; then
        jobs=$(nproc)
        ((jobs <= 6)) || jobs=6
    fi
    cmake --build "$windows_dir" -j"$jobs"
    cmake --build "$windows_dir" --target sorvane_windows_packages
    tools/windows/wine-prefix.sh "$windows_dir/wineprefix"
    # One X server and one Wine server for the whole run.
    xvfb-run -a -s "-screen 0 1920x1440x24" tools/windows/run-tests.sh "$windows_dir"
    ;;
*)
    usage
    ;;
esac
