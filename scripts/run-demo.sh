#!/usr/bin/env bash
# Installs what is missing, builds, and records the shipped demo recording with the headless
# recorder into demo-run/ (table demo-run/demo.evt, its audio folder demo-run/demo/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
out="$root/demo-run"
mkdir -p "$out"
cd "$out"
"$build/src/cli/skyecholog-cli" record --input "$root/data/demo-11025.wav" \
  --start-time 2026-12-14T21:59:00Z --table "$out/demo.evt" "$@"
echo "Table: $out/demo.evt   audio files: $out/demo/" >&2
