#!/usr/bin/env bash
# Runs `skyecholog-cli record` of two builds over a matrix of inputs and options and compares
# what each run leaves: its exit status, its event lines, its messages, the table file and every
# WAV file of its audio folder. Needs sox (Debian package sox) to make the inputs.
#   bench/compare-record-outputs.sh CLI_A CLI_B [WORKDIR]
# CLI_A and CLI_B are skyecholog-cli executables; make-hour-recording is taken from CLI_B's build
# (or $MAKE_HOUR_RECORDING). WORKDIR (default: a new temporary folder) keeps the inputs between
# runs; SKIP_HOUR=1 leaves out the hour-long cases. Exits 1 when any case differs.
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,9p' "$0" >&2
  exit 2
fi
cli_a=$(realpath "$1")
cli_b=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
root=$(cd "$(dirname "$0")/.." && pwd)
gen=${MAKE_HOUR_RECORDING:-$(dirname "$cli_b")/../../bench/make-hour-recording}
command -v sox >/dev/null || { echo "sox is needed (apt-get install sox)" >&2; exit 2; }

in="$work/inputs"
mkdir -p "$in"
demo="$root/data/demo-11025.wav"
make_input() {  # name, output format options, effects
  local name=$1 format=$2 effects=${3:-}
  # shellcheck disable=SC2086
  [ -f "$in/$name" ] || sox -R -D "$demo" $format "$in/$name" $effects
}
cp -f "$demo" "$in/demo.wav"
make_input demo-22050.wav "-r 22050 -b 8 -e unsigned-integer"
make_input demo-44100.wav "-r 44100 -b 8 -e unsigned-integer"
make_input demo-16.wav "-b 16 -e signed-integer"
make_input demo-24.wav "-b 24 -e signed-integer"
make_input demo-float.wav "-b 32 -e floating-point"
make_input demo-stereo.wav "-b 16 -e signed-integer -c 2"
make_input demo-stereo8.wav "-c 2"
make_input demo.flac "-b 16"
make_input demo.ogg ""
make_input demo.aiff "-b 16"
make_input demo-48000.wav "-r 48000 -b 16 -e signed-integer"
make_input demo-8000.wav "-r 8000 -b 16 -e signed-integer"
make_input demo-raw.u8 "-t u8"
# 60 s exactly: with automatic level on, the last buffer is where the poll after the end mattered.
make_input demo-60s.wav "" "trim 0 60"
if [ -z "${SKIP_HOUR:-}" ] && [ ! -f "$in/hour.wav" ]; then "$gen" "$in/hour.wav"; fi

cases=(
  "demo|demo.wav|"
  "demo-auto|demo.wav|--auto-level on"
  "demo-auto-shift|demo.wav|--auto-level on --trigger-level 40"
  "demo-level-low|demo.wav|--trigger-level 8"
  "demo-22050|demo-22050.wav|"
  "demo-22050-auto|demo-22050.wav|--auto-level on"
  "demo-44100|demo-44100.wav|"
  "demo-44100-auto|demo-44100.wav|--auto-level on --filter bandpass"
  "demo-16|demo-16.wav|"
  "demo-24|demo-24.wav|"
  "demo-float|demo-float.wav|"
  "demo-stereo|demo-stereo.wav|"
  "demo-stereo8|demo-stereo8.wav|"
  "demo-flac|demo.flac|"
  "demo-ogg|demo.ogg|"
  "demo-aiff|demo.aiff|"
  "resampled-48000|demo-48000.wav|--rate 44100"
  "resampled-48000-11025|demo-48000.wav|--rate 11025"
  "resampled-8000|demo-8000.wav|--rate 22050"
  "stdin|-|--rate 11025"
  "stdin-auto|-|--rate 11025 --auto-level on"
  "filter-bandpass|demo.wav|--filter bandpass"
  "filter-notch|demo.wav|--filter notch50"
  "filter-bandpass-auto|demo.wav|--filter bandpass --auto-level on"
  "filter-notch-auto|demo.wav|--filter notch50 --auto-level on"
  "pulse-soft|demo.wav|--pulse-filter soft"
  "pulse-medium|demo.wav|--pulse-filter medium"
  "pulse-hard|demo.wav|--pulse-filter hard"
  "pulse-hard-auto|demo.wav|--pulse-filter hard --auto-level on"
  "stop-after-1|demo.wav|--stop-after 1"
  "stop-after-2|demo.wav|--stop-after 2"
  "stop-after-3|demo.wav|--stop-after 3"
  "stop-after-4|demo.wav|--stop-after 4"
  "long-limit-3|demo.wav|--long-limit 3"
  "long-limit-off|demo.wav|--long-limit off --stop-after 4"
  "no-audio-files|demo.wav|--no-audio-files"
  "duration-25|demo.wav|--duration 25"
  "exact-60s|demo-60s.wav|"
  "exact-60s-auto|demo-60s.wav|--auto-level on"
)
if [ -z "${SKIP_HOUR:-}" ]; then
  cases+=("hour|hour.wav|--auto-level off" "hour-auto|hour.wav|--auto-level on")
fi

run_case() {  # cli, folder, input, options...
  local cli=$1 dir=$2 input=$3
  shift 3
  rm -rf "$dir"
  mkdir -p "$dir"
  local status=0
  (
    cd "$dir"
    printf '[Skyecholog]\n' >Skyecholog.ini
    if [ "$input" = "-" ]; then
      "$cli" record --input - --table t.evt --start-time 2026-12-01T00:00:00Z "$@" \
        <"$in/demo-raw.u8" >stdout.txt 2>stderr.txt
    else
      "$cli" record --input "$in/$input" --table t.evt --start-time 2026-12-01T00:00:00Z "$@" \
        >stdout.txt 2>stderr.txt
    fi
  ) || status=$?
  echo "$status" >"$dir/status.txt"
  # The summary names the table by its full path, which differs between the two runs.
  sed -i "s|$dir/||g" "$dir/stderr.txt"
  rm -f "$dir/Skyecholog.ini"
  rm -f "$dir/Skyecholog.hst"
}

differ=0
for c in "${cases[@]}"; do
  IFS='|' read -r name input options <<<"$c"
  # shellcheck disable=SC2086
  run_case "$cli_a" "$work/a/$name" "$input" $options
  # shellcheck disable=SC2086
  run_case "$cli_b" "$work/b/$name" "$input" $options
  events=$(wc -l <"$work/a/$name/stdout.txt")
  if diff -r "$work/a/$name" "$work/b/$name" >/dev/null; then
    printf 'same    %-24s %4d events\n' "$name" "$events"
  else
    printf 'DIFFER  %-24s %4d events\n' "$name" "$events"
    differ=1
  fi
done
exit $differ
