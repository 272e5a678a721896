#!/usr/bin/env bash
# The station's service units as installed: filled in for the prefix, running the recorder with
# a station folder under a user of its own, restarted after a failure, stopped by SIGTERM,
# logging to the journal; and accepted by systemd-analyze verify when that is installed.
#   service_unit_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1 source=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/skyecholog-units-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
units=()
for template in "$source"/packaging/*.service.in "$source"/packaging/*.service; do
  [ -e "$template" ] || continue
  unit=$prefix/lib/systemd/system/$(basename "${template%.in}")
  [ -f "$unit" ] || fail "$(basename "$unit") was not installed"
  units+=("$unit")
done
[ ${#units[@]} -gt 0 ] || fail "no service unit in packaging/"

has() {
  grep -qxF -- "$2" "$1" || fail "$(basename "$1") lacks the line '$2'"
}

for unit in "${units[@]}"; do
  name=$(basename "$unit")
  if grep -q '@[A-Z_]*@' "$unit"; then fail "$name still holds a template variable"; fi
  exec_line=$(grep '^ExecStart=' "$unit") || fail "$name has no ExecStart"
  case $exec_line in
    "ExecStart=$prefix/bin/skyecholog-cli record "*) ;;
    *) fail "$name does not start the installed recorder: $exec_line" ;;
  esac
  case $exec_line in
    *" --station-dir "*) ;;
    *) fail "$name records without a station folder: $exec_line" ;;
  esac
  grep -qE '^(DynamicUser=yes|User=.+)$' "$unit" || fail "$name does not run under a user of its own"
  has "$unit" "Restart=on-failure"
  has "$unit" "KillSignal=SIGTERM"
  has "$unit" "StandardOutput=journal"
  has "$unit" "StandardError=journal"
done

if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed: the units were not verified by it"
  exit 77
fi
for unit in "${units[@]}"; do
  # verify reads the manual page that Documentation= names; warnings do not change its status.
  out=$(MANPATH=$prefix/share/man systemd-analyze verify "$unit" 2>&1) ||
    fail "systemd-analyze verify refused $(basename "$unit"): $out"
  [ -z "$out" ] || fail "systemd-analyze verify warned about $(basename "$unit"): $out"
done
