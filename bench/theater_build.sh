#!/bin/sh
# build-theater on the shared Korean tiles and shorelines (a 4096-post
# theater about 127 E, 36 N): the first run, a second run with nothing
# changed (target: at most 1 s), and a run after one tile changed; time and
# peak memory of each.
#
# Usage: bench/theater_build.sh [BUILD]   (needs time)
set -eu
build=$(cd "${1:-build}" && pwd)
data=${TESSARET_REAL_DATA:-/work/shared/data}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tiles" "$tmp/installer"
cp "$data/N34E126.hgt" "$data/N37E126.hgt" "$tmp/tiles/"
cat > "$tmp/korea.ini" <<RECIPE
[theater]
center-lon=127
center-lat=36
size=4096
[sources]
tiles=tiles
shorelines=$data/gshhs_korea.b
[build]
resampling=nearest
[output]
installer=installer
RECIPE
run() {  # caption
  /usr/bin/time -f "$1: %e s, peak memory %M KiB" "$build/tessaret-workbench" --quiet build-theater \
    --recipe="$tmp/korea.ini"
}
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
run "first run"
run "second run, nothing changed (target 1 s)"
dd if=/dev/zero of="$tmp/tiles/N37E126.hgt" bs=2402 seek=1000 count=1 conv=notrunc status=none  # row 1000 at 0 m
run "after one tile changed"
