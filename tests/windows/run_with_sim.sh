#!/usr/bin/env bash
# Runs a Windows test program under Wine against the Linux tvxsim: starts
# the simulator with the given throttles, maps each of its COMn into the
# Wine prefix ($WINEPREFIX/dosdevices/comn, the terminal behind it), runs the
# program, then stops the simulator and removes the mappings again.
#   run_with_sim.sh TVXSIM RUNNER PROGRAM [TVXSIM ARGUMENTS...] [-- PROGRAM ARGUMENTS...]
set -euo pipefail
# RUNNER runs the program: Wine, or scripts/wine-run.sh.
sim="$1" runner="$2" program="$3"
shift 3
sim_args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  sim_args+=("$1")
  shift
done
[ $# -gt 0 ] && shift
: "${WINEPREFIX:?run_with_sim.sh: WINEPREFIX is not set}"
. "$(dirname "$0")/../../scripts/wine-env.sh"
find_wine # sets wine and wineserver

work="$(mktemp -d)"
simpid=""
links=()
cleanup() {
  # A mapping left behind would point at a terminal that another program
  # may get next.
  for l in "${links[@]}"; do rm -f "$l"; done
  if [ -n "$simpid" ]; then
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Wine's device manager sets the COM ports up when the prefix starts, and
# drops mappings the prefix does not list; so it runs before ours are made.
"$wineserver" -p30 </dev/null >/dev/null 2>&1 || true
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

mkfifo "$work/ready"
"$sim" --port-dir "$work/ports" --log "$work/sim.log" "${sim_args[@]}" >"$work/ready" 2>"$work/sim.err" &
simpid=$!
if ! read -r -t 20 line <"$work/ready" || [ "$line" != ready ]; then
  echo "run_with_sim.sh: tvxsim did not start:" >&2
  cat "$work/sim.err" >&2
  exit 1
fi
for port in "$work/ports"/COM*; do
  name="$(basename "$port")"
  link="$WINEPREFIX/dosdevices/${name,,}"
  ln -sfn "$(readlink "$port")" "$link"
  links+=("$link")
done
# The program's exit code is the test's.
set +e
"$runner" "$program" "$@" </dev/null
code=$?
exit "$code"
