#!/bin/sh
# The world batch (scripts/world-batch.sh, both passes and the merge) on
# TILES tiles (default 24: the two real Korean tiles copied under the names
# of the tiles around them, 32..43 N, 126..127 E) with the real Korean
# shoreline polygons: tiles per second on one core and on every core, and
# the peak memory of one process of each pass.
#
# Usage: bench/worlddata_batch.sh [BUILD] [TILES]   (needs parallel, time)
set -eu
build=$(cd "${1:-build}" && pwd)
count=${2:-24}
top=$(cd "$(dirname "$0")/.." && pwd)
data=${TESSARET_REAL_DATA:-/work/shared/data}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tiles"
k=0
lat=32
while [ "$k" -lt "$count" ]; do
  for lon in 126 127; do
    [ "$k" -lt "$count" ] || break
    src=N37E126.hgt
    [ $((k % 2)) -eq 1 ] && src=N34E126.hgt
    cp "$data/$src" "$tmp/tiles/N${lat}E${lon}.hgt"
    k=$((k + 1))
  done
  lat=$((lat + 1))
done

run() {  # jobs
  rm -rf "$tmp/work"
  start=$(date +%s.%N)
  "$top/scripts/world-batch.sh" --polygons="$data/gshhs_korea.b" --work="$tmp/work" --tiles="$tmp/tiles" \
    --jobs="$1" --workbench="$build/tessaret-workbench" >/dev/null
  end=$(date +%s.%N)
  echo "$1 job(s): $count tiles in $(echo "$end - $start" | bc -l | cut -c1-6) s, $(echo "$count / ($end - $start)" | bc -l | cut -c1-6) tiles/s"
}
run 1
run "$(nproc)"

/usr/bin/time -f "lake-elevations: peak memory %M KiB" "$build/tessaret-workbench" --quiet lake-elevations \
  --polygons="$data/gshhs_korea.b" --input="$tmp/tiles/N37E126.hgt" --output="$tmp/x.lakes" >/dev/null
/usr/bin/time -f "fix-srtm-tile: peak memory %M KiB" "$build/tessaret-workbench" --quiet fix-srtm-tile \
  --polygons="$data/gshhs_korea.b" --lakes="$tmp/work/lakeelevations.ini" --input="$tmp/tiles/N37E126.hgt" \
  --output="$tmp/x.hgt" >/dev/null
