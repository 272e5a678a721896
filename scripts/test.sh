#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
#   scripts/test.sh                      the normal build in ./build (or $SKYECHOLOG_BUILD_DIR)
#   scripts/test.sh --sanitize address   AddressSanitizer + UndefinedBehaviorSanitizer, in BUILD-address
#   scripts/test.sh --sanitize thread    ThreadSanitizer, in BUILD-thread
# A sanitizer build stops at the first report, so any report fails its test. On a shared
# machine CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the jobs (all cores by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sanitize=""
while [ $# -gt 0 ]; do
  case $1 in
    --sanitize) sanitize=${2:-}; shift 2 || shift ;;
    --sanitize=*) sanitize=${1#--sanitize=}; shift ;;
    *) echo "usage: scripts/test.sh [--sanitize address|thread]" >&2; exit 2 ;;
  esac
done

exclude=()
case $sanitize in
  "")
    build=${SKYECHOLOG_BUILD_DIR:-$root/build}
    SKYECHOLOG_BUILD_DIR=$build "$root/scripts/build.sh"
    ;;
  address)
    build=${SKYECHOLOG_BUILD_DIR:-$root/build}-address
    SKYECHOLOG_BUILD_DIR=$build "$root/scripts/build.sh" -DSKYECHOLOG_SANITIZE=address \
      -DSKYECHOLOG_BENCH=OFF
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ;;
  thread)
    build=${SKYECHOLOG_BUILD_DIR:-$root/build}-thread
    SKYECHOLOG_BUILD_DIR=$build "$root/scripts/build.sh" -DSKYECHOLOG_SANITIZE=thread \
      -DSKYECHOLOG_BENCH=OFF
    # The reports from inside the sound server's client and Qt Multimedia are suppressed (see
    # the file); the playback and bad-input tests run with that.
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt}
    # Left out: the recording tests of the sound card (DeviceTest.*, ToneDevice.*), the system
    # bus's (LogindSystemPowerTest.*) and the window's tests (ui_*). Their reports come from Qt's
    # own cross-thread calls (posted events, D-Bus's connection thread) and the thread pool of
    # its GUI module, which are not built with ThreadSanitizer, so it cannot see their locks;
    # suppressing Qt Core would hide our own races too.
    exclude=(-E '^(DeviceTest\..*|ToneDevice\..*|LogindSystemPowerTest\..*|ui_.*)$')
    ;;
  *)
    echo "scripts/test.sh: --sanitize takes address or thread, not '$sanitize'" >&2
    exit 2
    ;;
esac

cd "$build"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "${exclude[@]}"
