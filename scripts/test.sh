#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ files, builds, and
# runs every test: once in a normal build, the core's tests once more as
# Windows programs under Wine, and all once with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every build here treats warnings as errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
export TRELVO_NO_SYSTEM_PORTS=1
# Read by test-windows.sh and fuzz/run.sh for the builds they make.
export TRELVO_WERROR=ON

echo "== layout (.clang-format)"
"$root/scripts/check-format.sh"

echo "== build"
"$root/scripts/build.sh" "$root/build" -DTRELVO_SANITIZE=OFF -DTRELVO_WERROR=ON
echo "== tests"
ctest --test-dir "$root/build" --output-on-failure -j2 --timeout 300
# Root ignores file permissions and a port's exclusive mode, and a test run
# only as root once passed over a fault a user would meet: when started as
# root, every test program runs once more as a plain user (the fault drills
# run that way already). About half a minute.
if [ "$(id -u)" -eq 0 ]; then
  echo "== tests as a plain user"
  for t in "$root"/build/bin/*_tests; do
    [ "$(basename "$t")" = drill_tests ] && continue
    if ! "$root/tests/drills/as_plain_user.sh" "$t" --gtest_brief=1; then
      echo "test.sh: $(basename "$t") failed as a plain user" >&2
      exit 1
    fi
  done
fi

# The Windows build (mingw-w64) and its tests under Wine: the whole tree
# with the installer when the Qt for Windows is in its cache
# (scripts/build-qt-windows.sh), else the Qt-free core alone, which it says.
"$root/scripts/test-windows.sh" "$root/build-windows"
# Then the installed programs as a Windows user meets them.
if [ -f "$("$root/scripts/build-qt-windows.sh" --print)/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "== Windows programs under Wine"
  "$root/scripts/test-windows-gui.sh" "$root/build-windows"
fi

# A short fuzzing run over every reader of outside input (about a minute in
# all); the longer runs are fuzz/run.sh with more seconds per target.
echo "== fuzzing"
"$root/fuzz/run.sh" 8

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DTRELVO_SANITIZE=ON -DTRELVO_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DTRELVO_WERROR=ON
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The fault drills (label "drills") run in the normal build only: 17 Trelvi
# processes and hundreds of killed saves take too long under the sanitizers.
ctest --test-dir "$root/build-asan" --output-on-failure -j2 --timeout 600 -LE drills
