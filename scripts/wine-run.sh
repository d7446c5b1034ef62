#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest (the emulator the Windows
# tests are configured with): wine-run.sh PROGRAM [ARGUMENTS...]
# The program's output goes through a file and is shown when it ends. Wine
# gives a console program a console server of its own, which inherits the
# program's output; one that outlived its program once held ctest's output
# pipe open, and ctest waited 500 s for a test that had long passed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/wine-env.sh"
find_wine || exit 1
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$wine" "$@" </dev/null >"$out" 2>&1
code=$?
cat "$out"
exit "$code"
