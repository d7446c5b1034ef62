#!/usr/bin/env bash
# Fails when a C++ file differs from the layout in .clang-format, naming the
# files and the fix: scripts/check-format.sh
# Takes the files from git in a checkout, otherwise from the folders.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$format" ]; then
  echo "check-format: clang-format missing; run scripts/setup.sh" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi
# One run over all files; its complaints start with the file's name.
bad=()
if ! out="$("$format" --dry-run -Werror "${files[@]}" 2>&1)"; then
  mapfile -t bad < <(grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' <<<"$out" | cut -d: -f1 | sort -u)
  if [ ${#bad[@]} -eq 0 ]; then
    echo "$out" >&2
    exit 1
  fi
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "These files differ from .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "Fix them with: clang-format -i ${bad[*]}" >&2
  exit 1
fi
