#!/usr/bin/env bash
# Installs what is missing, builds, and records the shipped demo recording with the headless
# recorder into demo-run/ (table demo-run/demo.evt, its audio folder demo-run/demo/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
# The build's percentage on one line of standard error (its errors come there in full).
echo "Building into $build (a first build takes a few minutes)..." >&2
"$root/scripts/build.sh" | while IFS= read -r line; do
  case $line in
    \[*%\]*) printf '\r%s' "${line%%]*}]" >&2 ;;
  esac
done
printf '\rBuilt.  \n' >&2
out="$root/demo-run"
mkdir -p "$out"
cd "$out"
"$build/src/cli/skyecholog-cli" record --input "$root/data/demo-11025.wav" \
  --start-time 2026-12-14T21:59:00Z --table "$out/demo.evt" "$@"
echo "Table: $out/demo.evt   audio files: $out/demo/" >&2
