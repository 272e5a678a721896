#!/usr/bin/env bash
# Checks that includes follow the layers: the subsystem folders and common are plain C++ (no Qt,
# nothing from platform, the window or the headless front end), common stands alone, platform
# knows neither front end, and the headless front end does not know the window.
#   scripts/check-layers.sh [SRC_DIR]      exits 1 and lists every include that breaks a rule
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
status=0

# refuse FOLDER PATTERN WHY: every include line in FOLDER matching PATTERN is a fault.
refuse() {
  local folder=$1 pattern=$2 why=$3
  [[ -d $src/$folder ]] || return 0
  local hits
  if hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*$pattern" \
    "$src/$folder"); then
    while IFS= read -r hit; do echo "${hit#"$src/"}: $why"; done <<<"$hits"
    status=1
  fi
}

for folder in common recording eventlog viewer statistics shell web; do
  refuse "$folder" '<Q' "a Qt header in a plain C++ folder"
  refuse "$folder" '"(platform|ui|cli)/' "an include of a folder above the core"
done
refuse common '"(recording|eventlog|viewer|statistics|shell)/' "common depends on no subsystem"
refuse platform '"(ui|cli)/' "platform knows neither front end"
refuse cli '"ui/' "the headless front end does not know the window"
exit $status
