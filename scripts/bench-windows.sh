#!/usr/bin/env bash
# Measures the Windows build under Wine beside the Linux build, in one run
# on the same machine state (run it on an otherwise idle machine):
#   scripts/bench-windows.sh [LINUX_BUILD] [WINDOWS_BUILD]   # default build, build-windows
# (a) status exchanges with instant replies and (b) the 512 exchanges of a
#     transfer at 57600 baud: link_bench (Linux, Qt's port) and
#     win32_link_bench.exe (Wine, the Win32 port) against the same tvxsim;
# (c) the start of Trelvo to its visible start window, 10 times each:
#     build/bin/trelvo and Trelvo.exe under Wine, both on one Xvfb with
#     openbox, timed by polling the window list every 10 ms.
# Output also in /tmp/trelvo-bench-windows-<time>.txt. Needs both builds
# (scripts/build.sh, scripts/build-windows.sh), Wine, xvfb, openbox and
# xdotool. TRELVO_XVFB_DISPLAY=N picks the display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" != --inner ]; then
  linux="$(realpath -m "${1:-$root/build}")"
  windows="$(realpath -m "${2:-$root/build-windows}")"
  for f in "$linux/bin/link_bench" "$linux/bin/tvxsim" "$linux/bin/trelvo" "$windows/bin/win32_link_bench.exe" \
    "$windows/bin/Trelvo.exe"; do
    [ -e "$f" ] || { echo "bench-windows: $f missing; build both trees first" >&2; exit 1; }
  done
  out="/tmp/trelvo-bench-windows-$(date +%Y%m%d-%H%M%S).txt"
  xvfb=(-a)
  [ -n "${TRELVO_XVFB_DISPLAY:-}" ] && xvfb=(-n "$TRELVO_XVFB_DISPLAY")
  xvfb-run "${xvfb[@]}" -s "-screen 0 1280x1024x24" "$0" --inner "$linux" "$windows" 2>&1 | tee "$out"
  echo "Kept in $out"
  exit 0
fi

linux="$2"
windows="$3"
. "$root/scripts/wine-env.sh"
find_wine
export WINEPREFIX="$windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TRELVO_NO_SYSTEM_PORTS=1
unset QT_QPA_PLATFORM
work="$(mktemp -d /tmp/trelvo-bench-windows.XXXXXX)"
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" -w
fi
[ -f "$WINEPREFIX/trelvo-ports.reg" ] || reserve_com_ports
"$wineserver" -p60 </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

step() {
  echo
  echo "== $* (load average $(cut -d' ' -f1-3 /proc/loadavg))"
}
echo "$(date -Is) on $(uname -srm), $(nproc) cores, $(git -C "$root" describe --always --dirty), $("$wine" --version)"

sim=("$root/tests/windows/run_with_sim.sh" "$linux/bin/tvxsim" "$wine" "$windows/bin/win32_link_bench.exe")
step "link_bench 5000 (Linux)"
"$linux/bin/link_bench" 5000
step "win32_link_bench latency 5000 (Wine)"
"${sim[@]}" COM3:5:0:1.74 -- latency 5000
step "win32_link_bench transfer, tvxsim --baud (Wine)"
"${sim[@]}" COM3:5:0:1.74 --baud -- transfer

# (c) starts to a visible start window
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
for i in $(seq 0 16); do printf 'TVX Adr.%d\r\n\r\n0\r\n' "$i"; done >"$work/Trelvo.ini"
starts() { # label command...: 10 starts, each closed again
  local label="$1" t0 ms id times=()
  shift
  for _ in $(seq 10); do
    t0=$(date +%s%N)
    (cd "$work" && exec "$@" >/dev/null 2>&1) &
    local pid=$!
    id=""
    for _ in $(seq 1000); do
      id="$(xdotool search --onlyvisible --name '^Trelvo [0-9]' 2>/dev/null | tail -1 || true)"
      [ -n "$id" ] && break
      sleep 0.01
    done
    ms=$((($(date +%s%N) - t0) / 1000000))
    [ -n "$id" ] || { echo "$label: no window"; return 1; }
    times+=("$ms")
    sleep 0.5
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    xdotool key alt+F4
    wait "$pid" || true
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" -v first="${times[0]}" '{ v[NR] = $1 } END {
    printf "| %s | %d ms | %d ms | %d ms | %d ms |\n", label, first, v[int((NR + 1) / 2)], v[1], v[NR] }'
}
step "start of Trelvo to its visible start window, 10 runs each"
echo "| program | first start | median | min | max |"
echo "|---|---|---|---|---|"
starts "trelvo (Linux)" "$linux/bin/trelvo"
starts "Trelvo.exe (Wine)" "$wine" "$windows/bin/Trelvo.exe"
echo
echo "done $(date -Is)"
