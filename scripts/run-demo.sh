#!/usr/bin/env bash
# Installs what is missing, builds, starts three simulated throttles and
# starts Trelvo on them. Everything the demo writes stays in build/demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
TRELVO_TARGETS="trelvo trelvi tvxsim assets guide" "$root/scripts/build.sh" "$root/build"

demo="$root/build/demo"
mkdir -p "$demo/ports"
export TRELVO_PORT_DIR="$demo/ports"
export TRELVO_NO_SYSTEM_PORTS=1   # only the simulated throttles, not this machine's ports

# On the first start only: a device table that already knows the three
# throttles (a search finds them again), and their vehicles as files to open.
if [ ! -e "$demo/Trelvo.ini" ]; then
  {
    for i in $(seq 0 16); do
      case $i in
        0) printf 'Hauptbahn\r\nTVX5100 12V\r\n3\r\n' ;;
        2) printf 'Anlage S\374d\r\nTVX5100AC\r\n4\r\n' ;;   # "Süd" in Windows-1252
        5) printf 'Gartenbahn\r\nTVX5100 14V\r\n7\r\n' ;;
        *) printf 'TVX Adr.%d\r\n\r\n0\r\n' "$i" ;;
      esac
    done
  } > "$demo/Trelvo.ini"
  cp -n "$root"/demo/*.tfz "$demo/"
fi
# The names files of the three throttles, from the vehicles they start with,
# so the first "Fahren" shows vehicle names. A names file that is there
# already (written by a transfer or "Tfz-Namen von TVX laden") is kept. The
# name is the first of the nine lines of each of the 255 records; the lines
# keep their CR LF and Windows-1252 bytes.
for pair in 0:Fahrregler-12V 2:Fahrregler-AC 5:Fahrregler-14V; do
  names="$demo/TFZnames${pair%%:*}.tnf"
  [ -e "$names" ] || head -n 2295 "$root/demo/${pair#*:}.tfz" | LC_ALL=C awk 'NR % 9 == 1' > "$names"
done

# Throttles: COMn:address:model:firmware (model 0 = 12 V, 4 = 14 V, 6 = AC),
# each starting with 255 named vehicles from demo/*.tfz.
coproc SIM { exec "$root/build/bin/tvxsim" --port-dir "$demo/ports" --log "$demo/tvxsim.log" \
  --records "COM3:$root/demo/Fahrregler-12V.tfz" --records "COM4:$root/demo/Fahrregler-AC.tfz" \
  --records "COM7:$root/demo/Fahrregler-14V.tfz" COM3:0:0:1.74 COM4:2:6:1.50 COM7:5:4:2.00; }
sim_pid=$SIM_PID
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
read -r line <&"${SIM[0]}" || line=""
[ "$line" = ready ] || { echo "tvxsim did not start" >&2; exit 1; }
echo "Simulated throttles in $demo/ports: COM3 (Adr. 0, TVX5100 12V, V1.74)," \
  "COM4 (Adr. 2, TVX5100AC, V1.50), COM7 (Adr. 5, TVX5100 14V, V2.00)"

cd "$demo"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running Trelvo under Xvfb (nothing will be visible)." >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/bin/trelvo"
else
  "$root/build/bin/trelvo"
fi
