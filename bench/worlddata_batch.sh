#!/bin/sh
# The world batch (scripts/world-batch.sh, both passes and the merge) on
# TILES tiles (default 240: the two real Korean tiles linked under the
# names of the tiles from 32 N, 110 E on, twenty a row) with the world
# shorelines at low resolution (or POLYGONS): tiles per second on one
# thread and on every core, the time and peak memory of a re-run after one
# tile changed, and the time and peak memory of one worker of each pass on
# 20 tiles on one thread.
#
# Usage: bench/worlddata_batch.sh [BUILD] [TILES] [POLYGONS]   (needs parallel, time)
set -eu
build=$(cd "${1:-build}" && pwd)
count=${2:-240}
top=$(cd "$(dirname "$0")/.." && pwd)
data=${TESSARET_REAL_DATA:-/work/shared/data}
polygons=${3:-$data/gshhs_world_c.b}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tiles"
k=0
while [ "$k" -lt "$count" ]; do
  lat=$((32 + k / 20))
  lon=$((110 + k % 20))
  src=N37E126.hgt
  [ $((k % 2)) -eq 1 ] && src=N34E126.hgt
  ln -s "$data/$src" "$tmp/tiles/N${lat}E${lon}.hgt"
  k=$((k + 1))
done

batch() {  # jobs; the peak memory of its largest process goes to $tmp/peak
  /usr/bin/time -f "%M" -o "$tmp/peak" "$top/scripts/world-batch.sh" --polygons="$polygons" --work="$tmp/work" \
    --tiles="$tmp/tiles" --jobs="$1" --workbench="$build/tessaret-workbench" >/dev/null
}
run() {  # jobs
  rm -rf "$tmp/work"
  start=$(date +%s.%N)
  batch "$1"
  end=$(date +%s.%N)
  echo "$1 thread(s): $count tiles in $(echo "$end - $start" | bc -l | cut -c1-6) s, $(echo "$count / ($end - $start)" | bc -l | cut -c1-6) tiles/s, peak memory of a process $(cat "$tmp/peak") KiB"
}
echo "polygons: $polygons; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
run 1
run "$(nproc)"

# One tile changed: only it (and the tiles of lakes it changes) is redone.
rm "$tmp/tiles/N32E110.hgt"
cp "$data/N37E126.hgt" "$tmp/tiles/N32E110.hgt"
dd if=/dev/zero of="$tmp/tiles/N32E110.hgt" bs=2402 seek=1000 count=1 conv=notrunc status=none  # row 1000 at 0 m
/usr/bin/time -f "re-run after one tile changed ($(nproc) threads): %e s, peak memory of a process %M KiB" \
  "$top/scripts/world-batch.sh" --polygons="$polygons" --work="$tmp/work" --tiles="$tmp/tiles" \
  --workbench="$build/tessaret-workbench" >/dev/null

ls "$tmp/tiles"/*.hgt | head -20 > "$tmp/list"
rm -rf "$tmp/work1"
/usr/bin/time -f "lakes worker (20 tiles): %e s, peak memory %M KiB" "$build/tessaret-workbench" --quiet \
  world-batch-worker --pass=lakes --polygons="$polygons" --work="$tmp/work1" < "$tmp/list" >/dev/null
"$build/tessaret-workbench" --quiet merge-lake-elevations --from="$tmp/work1/lakes" --ini="$tmp/work1/lakeelevations.ini"
/usr/bin/time -f "fix worker (20 tiles): %e s, peak memory %M KiB" "$build/tessaret-workbench" --quiet \
  world-batch-worker --pass=fix --polygons="$polygons" --work="$tmp/work1" < "$tmp/list" >/dev/null
