#!/usr/bin/env bash
# Builds the Qt-free core and its tests as Windows programs (mingw-w64) and
# runs the tests under Wine: scripts/test-windows.sh [BUILD_DIR]
# The Wine prefix lives in the build folder; no network and no display are
# used. Exits non-zero when anything fails. TRELVO_WERROR=ON in the
# environment (as scripts/test.sh sets it) makes warnings errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-windows}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

wine=""
for w in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$w" >/dev/null; then
    wine="$(command -v "$w")"
    break
  fi
done
wineserver=""
for w in wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
  if command -v "$w" >/dev/null; then
    wineserver="$(command -v "$w")"
    break
  fi
done
if [ -z "$wine" ] || [ -z "$wineserver" ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "test-windows: mingw-w64 or Wine missing; run scripts/setup.sh" >&2
  exit 1
fi

echo "== Windows build of the core (mingw-w64)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
    -DTRELVO_CORE_ONLY=ON -DTRELVO_GTEST_SOURCE_DIR=/usr/src/googletest -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}"
else
  cmake -S "$root" -B "$dir" -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}" >/dev/null
fi
cmake --build "$dir" -j"$(nproc)"

# The same settings the tests get from CMake, for the set-up and the server.
export WINEPREFIX="$dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Wine prefix set-up (once per build folder)"
  start=$(date +%s)
  "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" -w
  echo "Wine prefix ready in $(($(date +%s) - start)) s"
fi

echo "== core tests under Wine"
# One server for all test programs: starting it anew for each costs seconds.
# Its helper processes are started here, away from ctest's output pipes,
# which ctest would otherwise wait on until the server ends.
# It ends a minute after the last program, should this script be killed.
"$wineserver" -p60
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot >/dev/null 2>&1 </dev/null || true
ctest --test-dir "$dir" --output-on-failure --timeout 600
