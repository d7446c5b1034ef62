#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every C++ file the
# build compiles (generated files and GoogleTest excepted):
#   scripts/tidy.sh [BUILD_DIR] [FILE_REGEX]
# The build folder needs compile_commands.json and its generated headers,
# so build it first (scripts/build.sh). Takes several minutes on two cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
filter="${2:-.*}"
if [ ! -f "$dir/compile_commands.json" ]; then
  echo "tidy: $dir/compile_commands.json missing; build first (scripts/build.sh $dir)" >&2
  exit 1
fi
runner="$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)"
if [ -z "$runner" ]; then
  echo "tidy: run-clang-tidy missing; run scripts/setup.sh" >&2
  exit 1
fi
# The project's own sources only, as listed in the compile commands.
mapfile -t files < <(python3 - "$dir/compile_commands.json" "$root" "$filter" <<'PY'
import json, re, sys
commands, root, pattern = sys.argv[1], sys.argv[2], re.compile(sys.argv[3])
seen = set()
for entry in json.load(open(commands)):
    f = entry["file"]
    if not f.startswith(root + "/") or "_autogen" in f or "/build" in f[len(root):] or f in seen:
        continue
    if pattern.search(f):
        seen.add(f)
        print(f)
PY
)
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no files match" >&2
  exit 1
fi
"$runner" -quiet -p "$dir" -j"$(nproc)" "${files[@]}"
