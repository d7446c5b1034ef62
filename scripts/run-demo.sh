#!/usr/bin/env bash
# Installs what is missing, builds, starts three simulated throttles and
# starts Trelvo on them. Everything the demo writes stays in build/demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
TRELVO_TARGETS="trelvo tvxsim assets" "$root/scripts/build.sh" "$root/build"

demo="$root/build/demo"
mkdir -p "$demo/ports"
export TRELVO_PORT_DIR="$demo/ports"
export TRELVO_NO_SYSTEM_PORTS=1   # only the simulated throttles, not this machine's ports

# Throttles: COMn:address:model:firmware (model 0 = 12 V, 4 = 14 V, 6 = AC).
coproc SIM { exec "$root/build/bin/tvxsim" --port-dir "$demo/ports" --log "$demo/tvxsim.log" \
  COM3:0:0:1.74 COM4:2:4:1.50 COM7:5:6:2.00; }
sim_pid=$SIM_PID
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
read -r line <&"${SIM[0]}"
[ "$line" = ready ] || { echo "tvxsim did not start" >&2; exit 1; }
echo "Simulated throttles on COM3 (Adr. 0), COM4 (Adr. 2), COM7 (Adr. 5) in $demo/ports"

cd "$demo"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running Trelvo under Xvfb (nothing will be visible)." >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/bin/trelvo"
else
  "$root/build/bin/trelvo"
fi
