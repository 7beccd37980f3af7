#!/bin/sh
# Builds the fuzz targets and runs each of them, all at once, for SECONDS
# seconds (default 60) on seeds from a small demo installation. Crash inputs
# land in OUT/artifacts/<target>/, the corpora in OUT/corpus/<target>/.
#
# Usage: fuzz/run_all.sh [SECONDS] [OUT]   (from the top of the checkout)
set -eu
seconds=${1:-60}
out=${2:-/tmp/tessaret-fuzz}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARET_FUZZ=ON -DTESSARET_TESTS=OFF -DTESSARET_BENCH=OFF >/dev/null
ninja -C "$build"

mkdir -p "$out"
"$build/tessaret-workbench" make-demo --dir="$out/demo" --size=512 >/dev/null
"$top/fuzz/make_seeds.py" "$out/demo" "$out/seeds"

tmp=${TMPDIR:-/tmp}
[ -d /dev/shm ] && tmp=/dev/shm
status=0
for program in "$build"/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  mkdir -p "$out/corpus/$target" "$out/artifacts/$target"
  TMPDIR=$tmp "$program" "$out/corpus/$target" "$out/seeds/$target" -max_total_time="$seconds" \
    -max_len=16384 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target/" >"$out/$target.log" 2>&1 &
done
wait
for program in "$build"/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  if ls "$out/artifacts/$target"/* >/dev/null 2>&1; then
    echo "$target: FOUND $(ls "$out/artifacts/$target" | wc -l) crash input(s), see $out/$target.log"
    status=1
  else
    echo "$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$target.log" | cut -d' ' -f2) runs, nothing found"
  fi
done
exit $status
