#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang and fuzzes each for SECONDS (default 60),
# FUZZ_JOBS harnesses at a time (default 4), at low priority. New inputs go to a working corpus in
# the build folder (the seeds in fuzz/corpus stay as they are); a crash, leak or broken property
# is kept as a file in fuzz/crashes/HARNESS/ and makes the script exit non-zero. Replay a kept
# file with build-fuzz/fuzz/fuzz_HARNESS FILE.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${FUZZ_JOBS:-4}
build=${SKYECHOLOG_FUZZ_BUILD_DIR:-$root/build-fuzz}
harnesses=(table_loader wave_view ini_settings event_name station_file sound_decoder)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSKYECHOLOG_FUZZ=ON -DSKYECHOLOG_TESTS=OFF -DSKYECHOLOG_BENCH=OFF -DSKYECHOLOG_UI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]/#/fuzz_}"

run_one() {
  local name=$1
  local work=$build/corpus/$name crashes=$root/fuzz/crashes/$name
  mkdir -p "$work" "$crashes"
  # -rss_limit_mb: an input that makes a run take more memory than this is a finding too.
  nice -n 10 "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=1024 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$work" "$root/fuzz/corpus/$name" >"$build/fuzz-$name.log" 2>&1
}

failed=0
running=0
pids=()
names=()
for name in "${harnesses[@]}"; do
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" 2>/dev/null || true
done

for name in "${harnesses[@]}"; do
  log=$build/fuzz-$name.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  found=$(find "$root/fuzz/crashes/$name" -type f | wc -l)
  echo "$name: $runs executions, $found kept crash files (log: $log)"
  if [ "$found" -gt 0 ]; then failed=1; fi
done
exit "$failed"
