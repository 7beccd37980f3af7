#!/usr/bin/env bash
# The terrain check of a demo installation after an Apply with -texfix
# -flatwater: the Apply's time and peak memory beside the check's
# (tessaret --check-only, the whole process, every row judged), each the
# best time and the largest peak of R runs, taken in turns so that a change
# of load on the machine falls on both. Usage:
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
# Runs one command under /usr/bin/time: its seconds into $t, its peak KB
# into $kb, its exit status into $status.
timed() {
  local t0 t1
  t0=$(now)
  status=0
  /usr/bin/time -f "%M" -o "$work/rss" "$@" || status=$?
  t1=$(now)
  t=$(echo "$t1 - $t0" | bc)
  kb=$(tail -1 "$work/rss")
}
min() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
max() { if [ -z "$1" ] || [ "$2" -gt "$1" ]; then echo "$2"; else echo "$1"; fi; }
"$build/tessaret" -texfix -flatwater "${where[@]}"  # the theater the check reads
apply="" applyPeak="" check="" checkPeak=""
for r in $(seq 1 "$runs"); do
  timed "$build/tessaret" -texfix -flatwater "${where[@]}"
  [ "$status" = 0 ] || { echo "check_terrain.sh: the Apply ended with $status" >&2; exit 1; }
  apply=$(min "$apply" "$t") applyPeak=$(max "$applyPeak" "$kb")
  a=$t
  timed "$build/tessaret" --check-only "${where[@]}" >"$work/table"
  [ "$status" = 0 ] || [ "$status" = 7 ] || { echo "check_terrain.sh: the check ended with $status" >&2; exit 1; }
  check=$(min "$check" "$t") checkPeak=$(max "$checkPeak" "$kb")
  printf 'run %d: Apply %.3f s, %d MB; check %.3f s (exit %d), %d MB\n' "$r" "$a" $((applyPeak / 1024)) "$t" "$status" $((kb / 1024))
done
cat "$work/table"
echo "demo of N0 = $size on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), best of $runs runs:"
printf 'Apply -texfix -flatwater %.3f s, peak %d MB\n' "$apply" $((applyPeak / 1024))
printf 'check --check-only       %.3f s, peak %d MB\n' "$check" $((checkPeak / 1024))
printf 'check / Apply: %.2f x the time (target <= 1), %.2f x the peak memory; check peak %d MB (target <= 128)\n' \
  "$(echo "$check / $apply" | bc -l)" "$(echo "$checkPeak / $applyPeak" | bc -l)" $((checkPeak / 1024))
