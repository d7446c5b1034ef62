#!/usr/bin/env bash
# Builds Trelvo and Trelvi for Windows (mingw-w64, against the Qt that
# scripts/build-qt-windows.sh made) with the core's and the serial port's
# tests, and the installer:
#   scripts/build-windows.sh [BUILD_DIR]      default: build-windows
# gives BUILD_DIR/trelvo-<version>-setup.exe. Further cmake settings may
# follow the folder. Fails with a plain line when the Qt for Windows has not
# been built. TRELVO_WERROR=ON in the environment makes warnings errors;
# TRELVO_HOST_TVXSIM names the Linux tvxsim the Windows tests talk to
# (default: build/bin/tvxsim, built when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-windows}"
shift || true
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

qt="$("$root/scripts/build-qt-windows.sh" --print)"
if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "build-windows: no Qt for Windows in $qt; make it once with scripts/build-qt-windows.sh (20-25 minutes)" >&2
  exit 1
fi
for tool in x86_64-w64-mingw32-g++-posix makensis; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-windows: $tool missing; run scripts/setup.sh" >&2
    exit 1
  fi
done

# The Windows tests of the serial port talk to the Linux simulator.
. "$root/scripts/wine-env.sh"
host_tvxsim

# A folder configured for another Qt (or for the core alone) starts afresh:
# the toolchain's runtime choice is read only on the first configure.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "TRELVO_QT_WINDOWS:PATH=$qt" "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
echo "== Windows build (mingw-w64, Qt in $qt)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTRELVO_QT_WINDOWS:PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DTRELVO_GTEST_SOURCE_DIR=/usr/src/googletest -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}" \
    -DTRELVO_HOST_TVXSIM="$sim" "$@" >/dev/null
else
  cmake -S "$root" -B "$dir" -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}" -DTRELVO_HOST_TVXSIM="$sim" "$@" >/dev/null
fi
cmake --build "$dir" -j"$(nproc)"

echo "== installer (NSIS)"
(cd "$dir" && cpack -G NSIS >/dev/null)
ls "$dir"/trelvo-*-setup.exe
