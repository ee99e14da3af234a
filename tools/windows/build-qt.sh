#!/usr/bin/env bash
# Builds Qt for 64-bit Windows with MinGW-w64 from Debian's own qt6-base
# source, shared, with only the modules Sorvane uses, and prints the folder it
# is installed in. The build is kept below the cache folder under a name made
# of Qt's version and a digest of the configure options and toolchain file, so
# that a later run with the same ones reuses it and a changed one builds anew.
#
#   tools/windows/build-qt.sh TOOLCHAIN_FILE
#
# SORVANE_CACHE_DIR (default ~/.cache/sorvane) holds the source and the build;
# SORVANE_QT_JOBS (default the processors there are, 6 at most) limits the
# compile jobs, run under nice.
set -euo pipefail

toolchain=$(realpath "$1")
qt_version=6.4.2
qt_package_version=$qt_version+dfsg-10
cache_dir=${SORVANE_CACHE_DIR:-$HOME/.cache/sorvane}
jobs=${SORVANE_QT_JOBS:-$(nproc)}
[ -n "${SORVANE_QT_JOBS:-}" ] || ((jobs <= 6)) || jobs=6

# Qt's host tools (moc, rcc, uic) are the installed Linux Qt's, of the same
# version. Only Core, Gui, Widgets, Network and Test are built; TLS goes
# through Windows' own Schannel. Debian's tarball lacks the Wintab headers
# that tablet events need.
configure_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_openssl=OFF
    -DFEATURE_schannel=ON
    -DFEATURE_zstd=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_androiddeployqt=OFF
)

key=$({ printf '%s\n' "$qt_package_version" "${configure_options[@]}"; cat "$toolchain"; } \
      | sha256sum | cut -c1-12)
prefix=$cache_dir/qt-$qt_version-mingw64-$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# The source comes from a private apt configuration with a deb-src entry of
# its own, so that the machine's own package sources stay as they are.
apt_dir=$cache_dir/apt
source_dir=$cache_dir/src/qt6-base-${qt_version}+dfsg
if [ ! -f "$source_dir/CMakeLists.txt" ]; then
    mkdir -p "$apt_dir/lists/partial" "$cache_dir/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
        >"$apt_dir/sources.list"
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o "Dir::State::Lists=$apt_dir/lists")
    apt-get "${apt_options[@]}" update -q >&2
    (cd "$cache_dir/src" && apt-get "${apt_options[@]}" source -q "qt6-base=$qt_package_version" >&2)
fi

build_dir=$cache_dir/build-qt-$qt_version-mingw64-$key
rm -rf "$build_dir" "$prefix"
cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${configure_options[@]}" >&2
nice -n 10 cmake --build "$build_dir" --parallel "$jobs" >&2
cmake --install "$build_dir" >&2
rm -rf "$build_dir"
touch "$prefix/.complete"
echo "$prefix"
