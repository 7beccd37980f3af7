#!/usr/bin/env bash
# Apply with -texfix and objectives on a demo installation, against copying
# the six level files with cp in the same run, and the installer's peak
# memory. Usage: bench/apply.sh [BUILD_DIR] [--size=N] [--runs=R]
# (defaults: build, 4096, 3). Targets: Apply at most 2 x the copy, peak
# resident memory at most 400 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
size=4096
runs=3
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
[ -x /usr/bin/time ] || { echo "apply.sh: /usr/bin/time is needed for the peak memory" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tessaret-workbench" make-demo --dir="$work/pristine" --size="$size" --seed=1 >/dev/null 2>&1
terrain="$(ls -d "$work"/pristine/prefix/drive_c/*/balkans/terrdata/terrain)"
echo "demo of N0 = $size: level files $(du -ch "$terrain"/THEATER.L? | tail -1 | cut -f1)"

now() { date +%s.%N; }
# One Apply on the copy in $work/run; prints its wall time, keeps the peak
# resident size (kB) in $work/rss-all.
apply_once() {
  local t0 t1
  t0=$(now)
  /usr/bin/time -f "%M" -o "$work/rss" "$build/tessaret" -texfix --no-wait --quiet \
    --wine-prefix="$work/run/prefix" --exe-dir="$work/run/installer"
  t1=$(now)
  cat "$work/rss" >>"$work/rss-all"
  echo "$t1 - $t0" | bc
}
best_apply=""
best_copy=""
best_synced=""
peak=0
for r in $(seq 1 "$runs"); do
  rm -rf "$work/run" "$work/copy"
  cp -a "$work/pristine" "$work/run"
  mkdir "$work/copy"
  sync
  # The copy of the six level files, as a baseline of plain file work.
  t0=$(now)
  cp "$terrain"/THEATER.L0 "$terrain"/THEATER.L1 "$terrain"/THEATER.L2 "$terrain"/THEATER.L3 \
     "$terrain"/THEATER.L4 "$terrain"/THEATER.L5 "$work/copy/"
  t1=$(now)
  copy=$(echo "$t1 - $t0" | bc)
  # The same copy made durable (flushed to disk), as every level write is.
  rm -f "$work"/copy/*
  sync
  t0=$(now)
  cp "$terrain"/THEATER.L? "$work/copy/"
  sync -f "$work/copy/THEATER.L0" "$work/copy/THEATER.L1" "$work/copy/THEATER.L2" "$work/copy/THEATER.L3" \
    "$work/copy/THEATER.L4" "$work/copy/THEATER.L5"
  t1=$(now)
  synced=$(echo "$t1 - $t0" | bc)
  # The first Apply makes the backups; a later one (marker present) merges only.
  first=$(apply_once)
  apply=$(apply_once)
  peak=$(sort -n "$work/rss-all" | tail -1)
  printf 'run %d: cp %.3f s, cp+sync %.3f s; first Apply (with backups) %.3f s; Apply %.3f s (%.2f x cp, %.2f x cp+sync); peak %d MB\n' \
    "$r" "$copy" "$synced" "$first" "$apply" "$(echo "$apply / $copy" | bc -l)" "$(echo "$apply / $synced" | bc -l)" \
    $((peak / 1024))
  if [ -z "$best_apply" ] || [ "$(echo "$apply < $best_apply" | bc)" = 1 ]; then best_apply=$apply; fi
  if [ -z "$best_copy" ] || [ "$(echo "$copy < $best_copy" | bc)" = 1 ]; then best_copy=$copy; fi
  if [ -z "$best_synced" ] || [ "$(echo "$synced < $best_synced" | bc)" = 1 ]; then best_synced=$synced; fi
done
ratio=$(echo "$best_apply / $best_copy" | bc -l)
printf 'best: cp %.3f s, cp+sync %.3f s, Apply %.3f s, ratio %.2f x cp (target <= 2), %.2f x cp+sync; peak %d MB (target <= 400)\n' \
  "$best_copy" "$best_synced" "$best_apply" "$ratio" "$(echo "$best_apply / $best_synced" | bc -l)" $((peak / 1024))
