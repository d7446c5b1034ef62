#!/usr/bin/env bash
# Runs every benchmark once, one after another, so that all figures come
# from the same machine state. Run it on an otherwise idle machine:
#
#     scripts/bench.sh [BUILD_DIR]        # output also in /tmp/trelvo-bench-<time>.txt
#
# TRELVO_NO_BUILD=1 takes the programs in BUILD_DIR as they are. Needs xvfb,
# xauth and openbox (start and transfer figures are taken on a real X server).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
bin="$build/bin"
if [ "${TRELVO_NO_BUILD:-}" != 1 ]; then
  TRELVO_TARGETS="link_bench start_bench trelvi_bench stop_bench transfer_bench print_bench file_read_bench" \
    "$root/scripts/build.sh" "$build"
fi
out="/tmp/trelvo-bench-$(date +%Y%m%d-%H%M%S).txt"

step() {
  echo
  echo "== $* (load average $(cut -d' ' -f1-3 /proc/loadavg))"
}

# A display with openbox for the windows of the transfer and stop benchmarks.
with_wm() {
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$@"' sh "$@"
}

# The same as a plain user when this runs as root: root ignores a port's
# exclusive mode, which hid a fault before.
with_wm_as_user() {
  "$root/tests/drills/as_plain_user.sh" xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$@"' sh "$@"
}

{
  echo "$(date -Is) on $(uname -srm), $(nproc) cores, $(git -C "$root" describe --always --dirty)"
  export TRELVO_NO_SYSTEM_PORTS=1
  step link_bench 5000
  "$bin/link_bench" 5000
  step start_bench 10
  "$bin/start_bench" 10
  step trelvi_bench 30
  QT_QPA_PLATFORM=offscreen "$bin/trelvi_bench" 30
  step stop_bench 20 --baud, under Xvfb with openbox, as a plain user
  QT_QPA_PLATFORM=xcb with_wm_as_user "$bin/stop_bench" 20 --baud
  step transfer_bench 5, under Xvfb with openbox
  with_wm "$bin/transfer_bench" 5
  step transfer_bench 1 --latency 16, an adapter holding replies back
  with_wm "$bin/transfer_bench" 1 --latency 16
  step transfer_bench 3 --instant
  QT_QPA_PLATFORM=offscreen "$bin/transfer_bench" 3 --instant
  step print_bench 10
  QT_QPA_PLATFORM=offscreen "$bin/print_bench" 10
  step file_read_bench
  "$bin/file_read_bench"
  echo
  echo "done $(date -Is)"
} 2>&1 | tee "$out"
echo "Kept in $out"
