#!/usr/bin/env bash
# Installs what is missing, builds the programs without tests or benchmarks into build-package/
# (or $SKYECHOLOG_PACKAGE_DIR) and makes the Debian package there; prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${SKYECHOLOG_PACKAGE_DIR:-$root/build-package}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKYECHOLOG_TESTS=OFF \
  -DSKYECHOLOG_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls "$build"/package/*.deb)
lintian --fail-on error "$deb" >&2
echo "$deb"
