#!/usr/bin/env bash
# The Apply (-texfix, objectives on) on a demo installation against a
# durable copy of its six level files, measured side by side in each run:
#   durable copy  cp of THEATER.L0 … L5, then each copy flushed to disk
#   first Apply   the run that makes the backups
#   Apply         a later run, backups present (the target: at most 1.5 x
#                 the durable copy)
#   flat water    a later run with -texfix -flatwater (the target: at most
#                 1.25 x the Apply)
# the median of the runs' ratios, and the installer's peak resident memory
# over all runs (/usr/bin/time -v; target at most 400 MB). Dirty pages are written out
# (sync) before each timed step, so that no step pays for the one before it.
# Usage: bench/apply.sh [BUILD_DIR] [--size=N] [--runs=R]
# (defaults: build, 4096, 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
size=4096
runs=5
for a in "$@"; do
  case "$a" in
    --size=*) size="${a#--size=}" ;;
    --runs=*) runs="${a#--runs=}" ;;
    -*) echo "apply.sh: unknown option $a" >&2; exit 2 ;;
    *) build="$a" ;;
  esac
done
for p in tessaret tessaret-workbench; do
  [ -x "$build/$p" ] || { echo "apply.sh: $build/$p is missing; build first" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "apply.sh: /usr/bin/time (Debian package time) is needed for the peak memory" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tessaret-workbench" make-demo --dir="$work/pristine" --size="$size" --seed=1 >/dev/null 2>&1
terrain="$(ls -d "$work"/pristine/prefix/drive_c/*/balkans/terrdata/terrain)"
levels=(THEATER.L0 THEATER.L1 THEATER.L2 THEATER.L3 THEATER.L4 THEATER.L5)
echo "demo of N0 = $size: level files $(du -ch "${levels[@]/#/$terrain/}" | tail -1 | cut -f1);" \
  "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

now() { date +%s.%N; }
# Prints the seconds from $1 to now.
since() { echo "$(now) - $1" | bc; }

# One Apply on the copy in $work/run with -texfix and the switches given:
# prints its wall time and keeps its peak resident size (kB) in
# $work/rss-all.
apply_once() {
  local t0 t
  sync
  t0=$(now)
  /usr/bin/time -v -o "$work/time" "$build/tessaret" -texfix "$@" --no-wait --quiet \
    --wine-prefix="$work/run/prefix" --exe-dir="$work/run/installer"
  t=$(since "$t0")
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time" >>"$work/rss-all"
  echo "$t"
}

# The six level files copied and flushed, as every Apply must at least do.
durable_copy() {
  local t0
  rm -rf "$work/copy"
  mkdir "$work/copy"
  sync
  t0=$(now)
  cp "${levels[@]/#/$terrain/}" "$work/copy/"
  sync "${levels[@]/#/$work/copy/}"
  since "$t0"
}

smaller() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
best_copy="" best_first="" best_apply="" best_flat=""
for r in $(seq 1 "$runs"); do
  rm -rf "$work/run"
  cp -a "$work/pristine" "$work/run"
  copy=$(durable_copy)
  first=$(apply_once)
  apply=$(apply_once)
  flat=$(apply_once -flatwater)
  ratio=$(echo "$apply / $copy" | bc -l)
  echo "$ratio" >>"$work/ratios"
  echo "$flat / $apply" | bc -l >>"$work/flat-ratios"
  printf 'run %d: durable copy %.3f s; first Apply %.3f s; Apply %.3f s = %.2f x the durable copy; -flatwater %.3f s = %.2f x the Apply\n' \
    "$r" "$copy" "$first" "$apply" "$ratio" "$flat" "$(echo "$flat / $apply" | bc -l)"
  best_copy=$(smaller "$best_copy" "$copy")
  best_first=$(smaller "$best_first" "$first")
  best_apply=$(smaller "$best_apply" "$apply")
  best_flat=$(smaller "$best_flat" "$flat")
done
peak=$(sort -n "$work/rss-all" | tail -1)
# The middle ratio of the runs, each measured side by side: what a run
# typically gives on this machine as it is loaded now.
median=$(sort -n "$work/ratios" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
printf 'best of %d: durable copy %.3f s; first Apply %.3f s (%.2f x); Apply %.3f s (%.2f x, target <= 1.5); peak memory %d MB (target <= 400)\n' \
  "$runs" "$best_copy" "$best_first" "$(echo "$best_first / $best_copy" | bc -l)" "$best_apply" \
  "$(echo "$best_apply / $best_copy" | bc -l)" $((peak / 1024))
printf 'median of the runs'"'"' ratios: %.2f x\n' "$median"
printf -- '-texfix -flatwater: best %.3f s, %.2f x the best Apply (target <= 1.25); median of the runs'"'"' ratios %.2f x\n' \
  "$best_flat" "$(echo "$best_flat / $best_apply" | bc -l)" \
  "$(sort -n "$work/flat-ratios" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')"
