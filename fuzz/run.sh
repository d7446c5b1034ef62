#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for SECONDS (default 60).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
dir="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRELVO_FUZZ=ON \
  -DTRELVO_SANITIZE=ON -DTRELVO_BUILD_TESTS=OFF -DTRELVO_BUILD_BENCH=OFF >/dev/null
targets=(fuzz_settings fuzz_vehicle_file fuzz_number_text fuzz_sim_requests)
cmake --build "$dir" -j"$(nproc)" $(printf -- '--target %s ' "${targets[@]}")
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  echo "== $t"
  "$dir/bin/$t" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 "$dir/corpus/$t" 2>&1 \
    | grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|ERROR|SUMMARY|crash-' || true
done
