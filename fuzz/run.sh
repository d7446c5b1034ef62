#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) and runs each for SECONDS (default 60), starting from the seeds in
# fuzz/corpus/<target>. Exits non-zero when a fuzzer finds a crash, a leak or
# a broken check; the input that did it is kept in build-fuzz/findings.
# TRELVO_WERROR=ON in the environment (as scripts/test.sh sets it) makes
# warnings errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
dir="${TRELVO_FUZZ_BUILD:-$root/build-fuzz}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DTRELVO_FUZZ=ON \
    -DTRELVO_SANITIZE=ON -DTRELVO_BUILD_TESTS=OFF -DTRELVO_BUILD_BENCH=OFF -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}" >/dev/null
else
  cmake -S "$root" -B "$dir" -DTRELVO_WERROR="${TRELVO_WERROR:-OFF}" >/dev/null
fi
# Every fuzz_*.cpp the build configured (a reader not in this tree is not).
available="$(cmake --build "$dir" --target help 2>/dev/null)"
targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
  t="$(basename "$source" .cpp)"
  if grep -qE "(^|[ .])$t(:|$)" <<<"$available"; then targets+=("$t"); fi
done
cmake --build "$dir" -j"$(nproc)" $(printf -- '--target %s ' "${targets[@]}")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$dir/findings"
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$root/fuzz/corpus/$t"
  echo "== $t"
  log="$dir/$t.log"
  if "$dir/bin/$t" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/$t-" "$dir/corpus/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  else
    tail -n 40 "$log"
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $dir/findings)"
  exit 1
fi
