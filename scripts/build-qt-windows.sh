#!/usr/bin/env bash
# Builds the Qt the Windows programs need (qtbase from Debian's source,
# cross-compiled with mingw-w64) into a cache folder outside the checkout:
#   scripts/build-qt-windows.sh          builds it once, later runs take seconds
#   scripts/build-qt-windows.sh --print  prints the cache folder, builds nothing
# The folder is ${TRELVO_QT_WINDOWS_CACHE:-$HOME/.cache/trelvo}/qt-<version>-mingw-w64,
# keyed by the version of Debian's own Qt, whose tools (moc, uic, rcc) the
# Windows build uses. The first run takes 20-25 minutes on two cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# A fresh machine gets its packages first (a second of checking when they
# are there).
[ "${1:-}" = "--print" ] || "$root/scripts/setup.sh"
host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
if [ -z "$host_version" ]; then
  echo "build-qt-windows: qt6-base-dev missing; run scripts/setup.sh" >&2
  exit 1
fi
# 6.4.2+dfsg-10 -> 6.4.2
qt_version="${host_version%%[+-]*}"
cache_root="${TRELVO_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trelvo}"
cache="$cache_root/qt-$qt_version-mingw-w64"
prefix="$cache/install"

if [ "${1:-}" = "--print" ]; then
  echo "$prefix"
  exit 0
fi

# Everything the programs do not use stays off; each third-party library is
# the copy bundled with Qt, since there are no Windows builds of Debian's.
# Debian's source lacks the tablet header, and without OpenGL the windows
# platform plugin of 6.4 only compiles with dynamic GL off as well.
qt_switches=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF
)
recipe="$host_version ${qt_switches[*]}"
if [ -f "$cache/done" ] && [ "$(cat "$cache/done")" = "$recipe" ]; then
  echo "build-qt-windows: Qt $qt_version for Windows is ready in $prefix"
  exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix cmake ninja dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-qt-windows: $tool missing; run scripts/setup.sh" >&2
    exit 1
  fi
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
src_list=/etc/apt/sources.list.d/trelvo-debian-src.sources
if ! apt-get source --print-uris "qt6-base=$host_version" >/dev/null 2>&1; then
  echo "== Debian's source archive for bookworm main ($src_list)"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    $SUDO tee "$src_list" >/dev/null
  $SUDO apt-get update -qq
fi

start=$(date +%s)
rm -rf "$cache"
mkdir -p "$cache/source"
echo "== qtbase $host_version source (apt-get source)"
(cd "$cache/source" && apt-get source -qq "qt6-base=$host_version" >/dev/null)
src="$(find "$cache/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
  echo "build-qt-windows: qtbase source not unpacked in $cache/source" >&2
  exit 1
fi

# The project's toolchain without its static runtime: Qt's DLLs and the
# programs share the compiler's runtime DLLs.
# A copy, so that the Qt build does not depend on the checkout staying put.
cp "$root/cmake/mingw-w64.cmake" "$cache/mingw-w64.cmake"
printf '%s\n' "set(TRELVO_MINGW_DLL_RUNTIME ON)" "include(\"$cache/mingw-w64.cmake\")" >"$cache/toolchain.cmake"

echo "== configure qtbase for mingw-w64"
cmake -S "$src" -B "$cache/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$cache/toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_switches[@]}" >"$cache/configure.log" 2>&1 || {
  tail -n 40 "$cache/configure.log" >&2
  echo "build-qt-windows: configure failed; see $cache/configure.log" >&2
  exit 1
}
echo "== build qtbase (20-25 minutes on two cores)"
cmake --build "$cache/build" -j"$(nproc)" >"$cache/build.log" 2>&1 || {
  tail -n 40 "$cache/build.log" >&2
  echo "build-qt-windows: build failed; see $cache/build.log" >&2
  exit 1
}
cmake --install "$cache/build" >"$cache/install.log" 2>&1
# The build tree and the source (some GB) are no longer needed.
[ -n "${TRELVO_QT_WINDOWS_KEEP_BUILD:-}" ] || rm -rf "$cache/build" "$cache/source"
echo "$recipe" >"$cache/done"
echo "build-qt-windows: Qt $qt_version for Windows built in $(($(date +%s) - start)) s into $prefix"
