#!/bin/sh
# The two cutters of the whole globe as a developer runs them, under
# Debian's default limit of open files and a lower one: land-use-tiles on a
# full 43 200 x 21 600 image (64 800 tiles) and srtm30-tiles on a 7200 x 3600
# SRTM30 grid (1800 tiles). Prints the time and peak memory of each run.
# The inputs are sparse files of zeros; the tiles are written for real.
#
# Usage: bench/worlddata_tile_cutters.sh [BUILD] [LIMIT]   (needs time; LIMIT default 256)
set -eu
build=$(cd "${1:-build}" && pwd)
limit=${2:-256}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/exe" "$tmp/fdd" "$tmp/srtm30" "$tmp/s30"
truncate -s $((43200 * 21600)) "$tmp/goge.img"
truncate -s $((7200 * 3600 * 2)) "$tmp/srtm30/w180s10.hgt"

run() {  # label, command words...
  label=$1
  shift
  (ulimit -n "$limit" && /usr/bin/time -f "%e %M" -o "$tmp/time" "$build/tessaret-workbench" --quiet \
    --exe-dir="$tmp/exe" "$@")
  set -- $(cat "$tmp/time")
  echo "$label (ulimit -n $limit): $1 s, peak $(($2 / 1024)) MB"
}
run "land-use-tiles, 64800 tiles" land-use-tiles --image="$tmp/goge.img" --output="$tmp/fdd"
run "srtm30-tiles, 1800 tiles" srtm30-tiles --srtm30-dir="$tmp/srtm30" --lon=-180 --lat=-10 --output="$tmp/s30"
