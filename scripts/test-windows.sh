#!/usr/bin/env bash
# Builds for Windows (mingw-w64) and runs the tests under Wine:
#   scripts/test-windows.sh [BUILD_DIR]      default: build-windows
# With the Qt for Windows in its cache (scripts/build-qt-windows.sh) the
# whole tree is built: both programs, the installer, the core's tests and
# the serial port's tests against tvxsim (scripts/build-windows.sh). Without
# it, one line says so and only the Qt-free core and its tests are built.
# The Wine prefix lives in the build folder; no network and no display are
# used. Exits non-zero when anything fails. TRELVO_WERROR=ON in the
# environment (as scripts/test.sh sets it) makes warnings errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-windows}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

. "$root/scripts/wine-env.sh"
find_wine
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "test-windows: mingw-w64 missing; run scripts/setup.sh" >&2
  exit 1
fi

# The tests run through wine-run.sh, which keeps Wine's console servers
# away from ctest's output pipes.
emulator="$root/scripts/wine-run.sh"
qt="$("$root/scripts/build-qt-windows.sh" --print)"
if [ -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  "$root/scripts/build-windows.sh" "$dir" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator"
else
  echo "test-windows: no Qt for Windows in $qt, so only the core is built and tested; make it once with" \
    "scripts/build-qt-windows.sh (20-25 minutes) to build and check the programs and the installer too"
  # The Windows tests of the serial port talk to the Linux simulator.
  host_tvxsim
  # A folder of the whole tree is not reused for the core alone.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "TRELVO_CORE_ONLY:BOOL=ON" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  echo "== Windows build of the core (mingw-w64)"
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
      -DTRELVO_CORE_ONLY=ON -DTRELVO_GTEST_SOURCE_DIR=/usr/src/googletest -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}" \
      -DTRELVO_HOST_TVXSIM="$sim"
  else
    cmake -S "$root" -B "$dir" -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}" -DTRELVO_HOST_TVXSIM="$sim" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
  fi
  cmake --build "$dir" -j"$(nproc)"
fi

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
[ -f "$WINEPREFIX/trelvo-ports.reg" ] || reserve_com_ports

echo "== tests under Wine"
# One server for all test programs: starting it anew for each costs seconds.
# Its helper processes are started here, away from ctest's output pipes,
# which ctest would otherwise wait on until the server ends.
# It ends a minute after the last program, should this script be killed.
# Its own output goes nowhere: it lists all its objects when a simulated
# throttle's terminal closes under a port it keeps (harmless, but pages long).
"$wineserver" -p60 </dev/null >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot >/dev/null 2>&1 </dev/null || true
ctest --test-dir "$dir" --output-on-failure --timeout 600
