#!/usr/bin/env bash
# Projection of a box of SRTM-3 tiles onto the 250 m theater grid: the
# workbench's "project-low-mem" (with "save-250m") against gdalwarp doing the
# same warp (the same tiles, Lambert azimuthal equal-area on the sphere of
# radius 6370997 m about the same centre, 250 m cells, nearest neighbour),
# single-threaded and on every core, with the peak memory of each; then the
# agreement, post for post, of each --resampling with gdalwarp -r near (exact
# transformation) on the mesh's own grid, read back from export-geotiff.
# Usage: bench/projection_vs_gdalwarp.sh [BUILD_DIR] [--box=W,E,S,N] [--runs=R]
# (defaults: build, 7,12,40,44 (30 tiles), 3). Target: ours at most as slow
# as the faster gdalwarp run. A 30 x 10 degree box: --box=-129,-100,34,43.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
box=7,12,40,44
runs=3
for a in "$@"; do
  case "$a" in
    --box=*) box="${a#--box=}" ;;
    --runs=*) runs="${a#--runs=}" ;;
    -*) echo "projection_vs_gdalwarp.sh: unknown option $a" >&2; exit 2 ;;
    *) build="$a" ;;
  esac
done
IFS=, read -r west east south north <<<"$box"
for p in gdalwarp gdalbuildvrt python3; do
  command -v "$p" >/dev/null || { echo "projection_vs_gdalwarp.sh: $p is needed" >&2; exit 2; }
done
[ -x "$build/tessaret-workbench" ] || { echo "projection_vs_gdalwarp.sh: build $build/tessaret-workbench first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "projection_vs_gdalwarp.sh: /usr/bin/time is needed for the peak memory" >&2; exit 2; }
clon=$(( (west + east + 1) / 2 ))
clat=$(( (south + north + 1) / 2 ))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The workbench's default SRTM folder is E:\WIP\SrtmDev\SRTM\data fixed\.
tiles="$work/e/WIP/SrtmDev/SRTM/data fixed"
mkdir -p "$tiles" "$work/exe/theater"
python3 - "$tiles" "$west" "$east" "$south" "$north" <<'PY'
import array, math, os, sys
folder, west, east, south, north = sys.argv[1], *map(int, sys.argv[2:])
for lat in range(south, north + 1):
    for lon in range(west, east + 1):
        row = array.array('h', [0] * 1201)
        data = array.array('h')
        for r in range(1201):
            base = int(800 + 600 * math.sin((lat + r / 1200) * 3) + 40 * lon)
            for c in range(0, 1201, 1):
                row[c] = base + (c * 7 + r * 3) % 250
            data.extend(row)
        data.byteswap()  # big-endian on disk
        name = "%s%02d%s%03d.hgt" % ("N" if lat >= 0 else "S", abs(lat), "E" if lon >= 0 else "W", abs(lon))
        with open(os.path.join(folder, name), "wb") as f:
            data.tofile(f)
PY
ntiles=$(ls "$tiles" | wc -l)
echo "box $west..$east x $south..$north: $ntiles tiles, centre $clon, $clat"

now() { date +%s.%N; }
# Runs a command $runs times; prints the best wall time and the peak memory.
best() {
  local label=$1; shift
  local bestt="" t0 t1 t rss
  for _ in $(seq "$runs"); do
    t0=$(now)
    /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    t1=$(now)
    t=$(echo "$t1 - $t0" | bc)
    if [ -z "$bestt" ] || [ "$(echo "$t < $bestt" | bc)" = 1 ]; then bestt=$t; fi
    rss=$(tail -1 "$work/rss")
  done
  printf '%-28s %8.2f s  %6d MB\n' "$label" "$bestt" $((rss / 1024)) >&2
  echo "$bestt"
}

ours=("$build/tessaret-workbench" --exe-dir="$work/exe" --drive=e:="$work/e" --quiet
  project-low-mem --center-lon="$clon" --center-lat="$clat" --left="$west" --right="$east"
  --upper="$north" --lower="$south")
gdalbuildvrt -q "$work/area.vrt" "$tiles"/*.hgt
laea="+proj=laea +R=6370997 +lat_0=$clat +lon_0=$clon +x_0=0 +y_0=0 +units=m +no_defs"
warp=(gdalwarp -q -overwrite -t_srs "$laea" -tr 250 250 -r near -ot Int16 -dstnodata -32768
  "$work/area.vrt" "$work/out.tif")

t_ours1=$(best "ours, 1 thread" "${ours[@]}" --threads=1 + save-250m)
t_ours=$(best "ours, every core" "${ours[@]}" --threads=0 + save-250m)
t_gdal1=$(best "gdalwarp" "${warp[@]}")
t_gdal=$(best "gdalwarp -multi, every core" "${warp[@]}" -multi -wo NUM_THREADS=ALL_CPUS)
t_near=$(best "ours nearest, every core" "${ours[@]}" --threads=0 --resampling=nearest + save-250m)
t_avg=$(best "ours average, every core" "${ours[@]}" --threads=0 --resampling=average + save-250m)

# Agreement: needs the workbench built with GDAL (export-geotiff).
if "$build/tessaret-workbench" export-geotiff --help >/dev/null 2>&1 &&
   "${ours[@]}" --threads=0 + export-geotiff --file="$work/probe.tif" --center-lon="$clon" --center-lat="$clat" 2>/dev/null; then
  read -r gx0 gy1 gw gh < <(gdalinfo "$work/probe.tif" | python3 -c '
import re, sys
t = sys.stdin.read()
w, h = map(int, re.search(r"Size is (\d+), (\d+)", t).groups())
x0, y1 = map(float, re.search(r"Origin = \(([-\d.]+),([-\d.]+)\)", t).groups())
print(x0, y1, w, h)')
  gdalwarp -q -overwrite -et 0 -t_srs "$laea" -te "$gx0" "$(echo "$gy1 - 250 * $gh" | bc)" "$(echo "$gx0 + 250 * $gw" | bc)" "$gy1" \
    -ts "$gw" "$gh" -r near -ot Int16 -dstnodata -32768 "$work/area.vrt" "$work/exact.tif"
  gdal_translate -q -of AAIGrid "$work/exact.tif" "$work/exact.asc"
  for r in last nearest average; do
    "${ours[@]}" --threads=0 --resampling=$r + export-geotiff --file="$work/$r.tif" --center-lon="$clon" --center-lat="$clat"
    gdal_translate -q -of AAIGrid "$work/$r.tif" "$work/$r.asc"
    python3 - "$work/exact.asc" "$work/$r.asc" "$r" <<'PY'
import sys
def values(path):
    with open(path) as f:
        lines = f.read().split("\n")
    return [int(v) for line in lines[6:] for v in line.split()]
warp, ours = values(sys.argv[1]), values(sys.argv[2])
warp = [0 if -499 <= v <= -1 else v for v in warp]  # the projection's cleaning of its source
same = sum(a == b for a, b in zip(warp, ours))
print("agreement with gdalwarp -r near, %-8s %10d of %10d cells (%.4f %%)" % (sys.argv[3], same, len(warp), 100.0 * same / len(warp)))
PY
  done
else
  echo "agreement: skipped (the workbench was built without GDAL)"
fi

faster=$(echo "if ($t_gdal < $t_gdal1) $t_gdal else $t_gdal1" | bc)
if [ "$(echo "$t_ours <= $faster" | bc)" = 1 ]; then
  echo "ours $t_ours s <= gdalwarp $faster s: met"
else
  echo "ours $t_ours s > gdalwarp $faster s: NOT met"
  exit 1
fi
