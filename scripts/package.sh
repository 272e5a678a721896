#!/usr/bin/env bash
# Installs what is missing, builds the programs without tests or benchmarks into build-package/
# (or $SKYECHOLOG_PACKAGE_DIR) and makes the Debian package there; prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${SKYECHOLOG_PACKAGE_DIR:-$root/build-package}
# Debian's hardening flags, as a Debian build of the package would get them. With
# _FORTIFY_SOURCE, GCC 12 warns of overlapping copies inside std::string that cannot happen.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$root"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -Wno-restrict"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKYECHOLOG_TESTS=OFF \
  -DSKYECHOLOG_BENCH=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls "$build"/package/*.deb)
lintian --fail-on error "$deb" >&2
echo "$deb"
