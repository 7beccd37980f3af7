#!/usr/bin/env bash
# The terrain check of a demo installation after an Apply with -texfix
# -flatwater: the Apply's time and peak memory beside the check's
# (tessaret --check-only, the whole process, every row judged). Usage:
# bench/check_terrain.sh [BUILD_DIR] [--size=N] [--runs=R] (defaults: build,
# 4096, 5). Targets for N = 4096: the check at most the Apply's time, and at
# most 128 MB of peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
size=4096
runs=5
for a in "$@"; do
  case "$a" in
    --size=*) size="${a#--size=}" ;;
    --runs=*) runs="${a#--runs=}" ;;
    -*) echo "check_terrain.sh: unknown option $a" >&2; exit 2 ;;
    *) build="$a" ;;
  esac
done
for p in tessaret tessaret-workbench; do
  [ -x "$build/$p" ] || { echo "check_terrain.sh: $build/$p is missing; build first" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "check_terrain.sh: /usr/bin/time is needed for the peak memory" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tessaret-workbench" make-demo --dir="$work/demo" --size="$size" --seed=1 >/dev/null 2>&1
where=(--no-wait --quiet --wine-prefix="$work/demo/prefix" --exe-dir="$work/demo/installer")
now() { date +%s.%N; }
apply=""
for r in $(seq 1 "$runs"); do
  t0=$(now)
  /usr/bin/time -f "%M" -o "$work/apply-rss" "$build/tessaret" -texfix -flatwater "${where[@]}"
  t1=$(now)
  t=$(echo "$t1 - $t0" | bc)
  if [ -z "$apply" ] || [ "$(echo "$t < $apply" | bc)" = 1 ]; then apply=$t; fi
done
echo "demo of N0 = $size on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg): best Apply -texfix -flatwater" \
  "$(printf '%.3f' "$apply") s, peak $(($(tail -1 "$work/apply-rss") / 1024)) MB"

best=""
for r in $(seq 1 "$runs"); do
  t0=$(now)
  status=0
  /usr/bin/time -f "%M" -o "$work/rss" "$build/tessaret" --check-only "${where[@]}" >"$work/table" || status=$?
  t1=$(now)
  [ "$status" = 0 ] || [ "$status" = 7 ] || { echo "check_terrain.sh: the check ended with $status" >&2; exit 1; }
  check=$(echo "$t1 - $t0" | bc)
  printf 'run %d: check %.3f s (exit %d), peak %d MB\n' "$r" "$check" "$status" $(($(tail -1 "$work/rss") / 1024))
  if [ -z "$best" ] || [ "$(echo "$check < $best" | bc)" = 1 ]; then best=$check; fi
done
cat "$work/table"
printf 'best: check %.3f s, %.2f x the best Apply (%.3f s; target <= 1); peak %d MB (target <= 128)\n' "$best" \
  "$(echo "$best / $apply" | bc -l)" "$apply" $(($(sort -n "$work/rss" | tail -1) / 1024))
