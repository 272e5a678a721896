#!/usr/bin/env bash
# Scores the amplitude trigger and the tone detector on labelled recordings made by
# make-echo-recordings: four kinds (quiet, storm, aircraft, mixed), SEEDS of each, 30 minutes
# apiece. Each detector records every recording with `skyecholog-cli record`; the scores come
# from the tables and event files alone (bench/score_detector.py). Prints the figures side by
# side and, with PLOT=docs/detector-recall.png, draws recall against amplitude (gnuplot).
#   bench/score-detectors.sh [BUILD_DIR]
# env: SEEDS="1 2", RATE=11025, MINUTES=30, PLOT=docs/detector-recall.png, KEEP=DIR (keeps the
# recordings and tables there), DETECTORS="tone" (only those of amplitude, amplitude-best, tone),
# TONE_OPTIONS="--doppler 25" (more options for the tone detector).
# Beside the detectors it prints the tone detector scored at the times it lists itself
# (tone-listed) and what the same scoring gives a perfect detector (perfect, score_ceiling.py;
# it lists the echoes from amplitude 0.5, so the plot draws it only from the bin above 0.75).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
cli="$build/src/cli/skyecholog-cli"
make="$build/tools/make-echo-recordings"
seeds=${SEEDS:-"1 2"}
rate=${RATE:-11025}
minutes=${MINUTES:-30}
work=${KEEP:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
export HOME="$work/home" XDG_RUNTIME_DIR=
mkdir -p "$HOME"

detectors=${DETECTORS:-"amplitude amplitude-best tone"}
declare -A scores
run() {  # name recording tone options...
  local name=$1 wav=$2 labels=$3 tone=$4
  shift 4
  case " $detectors " in *" $name "*) ;; *) return 0 ;; esac
  local dir="$work/$name-$(basename "$wav" .wav)"
  mkdir -p "$dir"
  (cd "$dir" && "$cli" record --input "$wav" --table t.evt --settings none.ini \
     --start-time "$start" "$@" >/dev/null 2>"$dir/log") || { cat "$dir/log"; exit 1; }
  python3 "$here/score_detector.py" "$labels" "$wav" "$dir/t.evt" --json "$dir/score.json" >/dev/null
  scores[$name]="${scores[$name]:+${scores[$name]},}$dir/score.json"
  if [ "$name" = tone ]; then
    # The same events at the times the detector lists, without the placement rule.
    python3 "$here/score_detector.py" "$labels" "$wav" "$dir/t.evt" --listed "$start" \
      --json "$dir/listed.json" >/dev/null
    scores[tone-listed]="${scores[tone-listed]:+${scores[tone-listed]},}$dir/listed.json"
  fi
}
start=2026-01-01T00:00:00Z

kinds=(quiet storm aircraft mixed)
for k in 0 1 2 3; do
  kind=${kinds[$k]}
  for seed in $seeds; do
    wav="$work/$kind-$seed.wav"
    # Each kind gets seeds of its own, so its echoes differ from the other kinds'.
    "$make" --kind "$kind" --seed "$((seed * 10 + k))" --rate "$rate" --minutes "$minutes" "$wav"
    labels="${wav%.wav}.labels.csv"
    tone=$(sed -n 's/.*tone=\([0-9.]*\).*/\1/p' "$labels")
    run amplitude "$wav" "$labels" "$tone"
    # Its band-pass would change the samples, and the scoring finds each event's file in the
    # recording by its samples: the best options here are the automatic level and the hard
    # pulse filter.
    run amplitude-best "$wav" "$labels" "$tone" --auto-level on --pulse-filter hard
    # shellcheck disable=SC2086
    run tone "$wav" "$labels" "$tone" --detector tone --tone "$tone" ${TONE_OPTIONS:-}
    # What the scoring rule leaves of a detector that finds every echo exactly.
    python3 "$here/score_ceiling.py" "$labels" "$wav" --json "${wav%.wav}.perfect.json" >/dev/null
    scores[perfect]="${scores[perfect]:+${scores[perfect]},}${wav%.wav}.perfect.json"
  done
done

echo "Detectors on $(echo $seeds | wc -w) recording(s) of each kind, $minutes min at $rate Hz:"
columns=()
for name in $detectors; do columns+=("$name=${scores[$name]}"); done
case " $detectors " in *" tone "*) columns+=("tone-listed=${scores[tone-listed]}") ;; esac
columns+=("perfect=${scores[perfect]}")
python3 "$here/summarize_scores.py" "${columns[@]}" --plot-data "$work/recall.dat"
if [ -n "${PLOT:-}" ]; then
  gnuplot <<GNUPLOT
set terminal pngcairo size 720,440 font "DejaVu Sans,10"
set output "$PLOT"
set logscale x
set xrange [0.3:30]
set yrange [0:1.05]
set xlabel "echo amplitude (peak over the noise RMS)"
set ylabel "recall"
set key bottom right
set grid
set title "Echoes found, by amplitude ($(echo $seeds | wc -w) x 4 recordings of $minutes min, $rate Hz)"
plot "$work/recall.dat" using 1:(\$1 > 0.7 ? \$6 : 1/0) with lines lw 2 dt 2 lc rgb "gray40" title "perfect detector, same scoring", \
     "" using 1:4 with linespoints lw 2 pt 7 lc rgb "#009e73" title "tone detector", \
     "" using 1:5 with linespoints lw 1 pt 6 dt 3 lc rgb "#56b4e9" title "tone detector, at the times it lists", \
     "" using 1:2 with linespoints lw 2 pt 5 lc rgb "#e69f00" title "amplitude trigger, default settings", \
     "" using 1:3 with linespoints lw 2 pt 9 lc rgb "#0072b2" title "amplitude trigger, auto level + hard pulse filter"
GNUPLOT
  echo "plot: $PLOT"
fi
