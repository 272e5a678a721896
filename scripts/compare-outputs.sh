#!/usr/bin/env bash
# Proves that the headless commands of the working tree give the same bytes as those of an
# earlier commit: builds BASE_REF (in a git worktree of its own) and the working tree, runs the
# same record, report, export and view cases with each, and compares everything they print and
# write. Exits 0 when every byte is the same, 1 on any difference, 2 when it cannot run.
#
#   scripts/compare-outputs.sh BASE_REF      e.g. scripts/compare-outputs.sh main
#
# Both sides run in the same absolute folder, one after the other, so paths in the outputs match.
# The one line that reads the wall clock (the start line of the history log) is compared with its
# time masked. BASE_REF runs twice: a file that differs between its own two runs is named as
# unstable, since no comparison can prove anything about it. Filters run with a fixed trigger
# level: with the automatic level, what a filtered recording gives depended on thread scheduling
# in earlier builds. Set SKYECHOLOG_COMPARE_KEEP=1 to keep the outputs for inspection.
set -euo pipefail

if [[ $# -ne 1 || $1 == -h || $1 == --help ]]; then
  sed -n '2,15s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
base_ref=$1
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${SKYECHOLOG_COMPARE_JOBS:-8}
start_time=2026-12-14T21:59:00Z

if ! base_commit=$(git -C "$root" rev-parse --verify --quiet "$base_ref^{commit}"); then
  echo "compare-outputs: '$base_ref' is not a commit" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sky-compare.XXXXXX")
base_src="$work/base-src"
cleanup() {
  if [[ -d $base_src ]]; then git -C "$root" worktree remove --force "$base_src" >/dev/null 2>&1; fi
  git -C "$root" worktree prune >/dev/null 2>&1 || true
  if [[ ${SKYECHOLOG_COMPARE_KEEP:-0} == 1 ]]; then
    echo "compare-outputs: outputs kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

build_cli() {  # source folder, build folder
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYECHOLOG_TESTS=OFF \
    -DSKYECHOLOG_BENCH=OFF -DSKYECHOLOG_UI=OFF >"$2.log" 2>&1 &&
    cmake --build "$2" -j "$jobs" --target skyecholog-cli >>"$2.log" 2>&1 ||
    { echo "compare-outputs: build of $1 failed, see below" >&2; tail -30 "$2.log" >&2; exit 2; }
}

echo "compare-outputs: building $base_ref (${base_commit:0:12}) and the working tree" >&2
git -C "$root" worktree add --detach --quiet "$base_src" "$base_commit"
mkdir -p "$work/base-build" "$work/current-build"
build_cli "$base_src" "$work/base-build"
build_cli "$root" "$work/current-build"

# The inputs are the working tree's, shared by both sides.
inputs="$work/inputs"
mkdir -p "$inputs"
cp "$root/data/demo-11025.wav" "$inputs/demo.wav"
tail -c +45 "$inputs/demo.wav" >"$inputs/demo.raw"  # the samples after the 44-byte header
printf '[Record_Options]\r\nFrequency=11025\r\nAutoLevel=Off\r\nTriggerLevel=25\r\nTimeStop=1\r\nTypeFilter=2\r\nFilter=On\r\nFilterLevel=1\r\n' \
  >"$inputs/Skyecholog.ini"
printf 'Country = Nowhere\nCity = Testville\nLongitude = 030E00\nLatitude = 59N56\nFrequency = 88.0\n' \
  >"$inputs/station.ini"

run="$work/run"
cli=""
step() {  # name, command arguments...: runs one command in $run, keeping stdout, stderr, status
  local name=$1
  shift
  local status=0
  (cd "$run" && "$cli" "$@" <"${step_stdin:-/dev/null}" >"out/$name.stdout" 2>"out/$name.stderr") ||
    status=$?
  echo "$status" >"$run/out/$name.status"
}

run_cases() {
  rm -rf "$run"
  mkdir -p "$run/out" "$run/png"
  cp "$inputs/Skyecholog.ini" "$run/options.ini"
  local in="$inputs/demo.wav"
  local t=$start_time

  # record: the demo with the defaults, then the options one at a time, stdin, a settings file.
  step record record --input "$in" --table demo.evt --start-time "$t"
  step record-again record --input "$in" --table demo.evt --start-time 2026-12-14T22:01:00Z
  step record-bandpass record --input "$in" --table bandpass.evt --start-time "$t" \
    --filter bandpass --auto-level off --trigger-level 20
  step record-notch50 record --input "$in" --table notch.evt --start-time "$t" \
    --filter notch50 --auto-level off --trigger-level 20
  step record-stop-after record --input "$in" --table stop1.evt --start-time "$t" --stop-after 1
  step record-fixed-level record --input "$in" --table fixed.evt --start-time "$t" \
    --auto-level off --trigger-level 40
  step record-pulse-filter record --input "$in" --table pulse.evt --start-time "$t" \
    --pulse-filter hard --long-limit 3
  step record-no-files record --input "$in" --table nofiles.evt --start-time "$t" --no-audio-files
  step record-duration record --input "$in" --table short.evt --start-time "$t" --duration 60
  step record-settings record --input "$in" --table settings.evt --start-time "$t" \
    --settings options.ini
  step_stdin="$inputs/demo.raw" step record-stdin record --input - --rate 11025 \
    --table stdin.evt --start-time "$t"
  step record-bad-option record --input "$in" --table bad.evt --filter comb

  # report and export on the recorded tables.
  step report report demo.evt
  step report-stdin report stdin.evt
  step report-missing report missing.evt
  cp "$inputs/station.ini" "$run/station.ini"
  mkdir "$run/exports"
  step export-all export --rmob-dat --rmob-txt --csv demo.evt --observer Test_O \
    --station station.ini --out exports
  step export-exists export --csv demo.evt --out exports
  step export-force export --csv --rmob-dat bandpass.evt --out exports --force
  step export-table-folder export --rmob-txt --csv stop1.evt --observer Other

  # view: every event of the demo table in both modes, fill, a contrast and widths.
  local wav base
  for wav in "$run"/demo/*.wav; do
    [[ -e $wav ]] || continue
    base=$(basename "$wav" .wav)
    step "view-$base-osc" view "$wav" --mode oscillogram --png "png/$base-osc.png"
    step "view-$base-fill" view "$wav" --mode oscillogram --fill --width 613 \
      --png "png/$base-fill.png"
    step "view-$base-spectrogram" view "$wav" --mode spectrogram --png "png/$base-spectrogram.png"
    step "view-$base-contrast" view "$wav" --mode spectrogram --contrast 35 --width 200 \
      --png "png/$base-contrast.png"
  done
  step view-missing view missing.wav --mode oscillogram --png png/missing.png
  step view-bad-width view "$in" --mode oscillogram --width 0 --png png/bad.png

  local command
  for command in record report export view; do step "help-$command" "$command" --help; done

  # The start line of the history log carries the wall clock's minute.
  local hst
  while IFS= read -r -d '' hst; do
    LC_ALL=C sed -i -E 's/^(\xC7\xE0\xEF\xF3\xF1\xEA - ).*(\r)$/\1(wall clock)\2/' "$hst"
  done < <(find "$run" -name Skyecholog.hst -print0)
}

for side in base base-again current; do
  cli="$work/${side%-again}-build/src/cli/skyecholog-cli"
  run_cases
  mv "$run" "$work/$side"
done

cd "$work"
# Names every file that is not the same in two output folders; the first argument is a label.
differing() {
  local label=$1 left=$2 right=$3 file
  diff <(cd "$left" && find . -mindepth 1 | LC_ALL=C sort) \
    <(cd "$right" && find . -mindepth 1 | LC_ALL=C sort) |
    sed -n 's/^[<>] \.\///p' | sed "s/^/$label /" || true
  while IFS= read -r -d '' file; do
    file=${file#./}
    if [[ -f $right/$file ]] && ! cmp -s "$left/$file" "$right/$file"; then echo "$label $file"; fi
  done < <(cd "$left" && find . -type f -print0 | LC_ALL=C sort -z)
}

unstable=$(differing unstable base base-again | sed 's/^unstable //')
if [[ -n $unstable ]]; then
  echo "compare-outputs: $base_ref itself gives different bytes on two runs for:" >&2
  sed 's/^/  /' <<<"$unstable" >&2
fi
differences=0
while IFS= read -r file; do
  [[ -n $file ]] || continue
  differences=$((differences + 1))
  if grep -qxF "$file" <<<"$unstable"; then
    echo "compare-outputs: differs: $file (unstable in $base_ref)" >&2
  else
    echo "compare-outputs: differs: $file" >&2
  fi
  if [[ ! -e base/$file || ! -e current/$file ]]; then
    if [[ -e base/$file ]]; then where=$base_ref; else where="the working tree"; fi
    echo "    only in $where" >&2
    continue
  fi
  case $file in
    *.png | *.wav) cmp "base/$file" "current/$file" 2>&1 | sed 's/^/    /' >&2 || true ;;
    *) diff -a "base/$file" "current/$file" 2>&1 | head -20 | sed 's/^/    /' >&2 || true ;;
  esac
done < <(differing d base current | sed 's/^d //')

commands=$(find base/out -name '*.status' | wc -l)
compared=$(find base -type f | wc -l)
if [[ $differences -eq 0 && -z $unstable ]]; then
  echo "compare-outputs: same bytes: $commands commands, $compared files (against $base_ref)"
  exit 0
fi
echo "compare-outputs: DIFFERENT from $base_ref: $differences of $compared files" \
  "($commands commands)" >&2
exit 1
