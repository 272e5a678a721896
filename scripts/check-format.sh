#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format says.
#   scripts/check-format.sh [ROOT]     exits 1 and names every file clang-format would change
#   scripts/check-format.sh --fix      formats them in place
set -euo pipefail
fix=""
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
mapfile -t files < <(find src tests bench tools fuzz \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ -n "$fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for all files; its warnings begin with the file's name.
if out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  exit 0
fi
grep -oE '^[^:]+\.(cpp|h):' <<<"$out" | sed 's/:$//' | sort -u |
  sed 's/$/: not formatted (scripts\/check-format.sh --fix formats it)/'
exit 1
