#!/usr/bin/env bash
# Installs what is missing and builds everything into ./build (or $SKYECHOLOG_BUILD_DIR).
# Further arguments go to CMake's configure step (-DSKYECHOLOG_SANITIZE=address, for one).
# CMAKE_BUILD_PARALLEL_LEVEL limits the parallel jobs (all cores by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${SKYECHOLOG_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
