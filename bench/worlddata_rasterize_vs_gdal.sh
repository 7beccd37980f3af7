#!/bin/sh
# Land/sea mask of the real tile N37E126 from the real Korean shoreline
# polygons: gdal_rasterize burning every polygon whose box meets the tile
# into the same 1201 x 1201 grid of sample points, against the row-wise
# classification (bench_worlddata_polygon_rows) and the whole one-tile
# repair (tessaret-workbench fix-srtm-tile: read, classify, lakes, sea, write).
# Also compares the two masks sample for sample.
#
# Usage: bench/worlddata_rasterize_vs_gdal.sh [BUILD]   (needs gdal-bin, python3-gdal)
set -eu
build=${1:-build}
data=${TESSARET_REAL_DATA:-/work/shared/data}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
py=/usr/bin/python3

# The polygons that meet the tile, as GeoJSON in degrees east (-180 .. 180).
$py - "$data/gshhs_korea.b" "$tmp/polys.geojson" <<'PY'
import json, struct, sys
d = open(sys.argv[1], 'rb').read()
pos, feats = 0, []
while pos < len(d):
    pid, n, level, w, e, s, no = struct.unpack_from('<7i', d, pos)
    pts = struct.unpack_from('<%di' % (2 * n), d, pos + 40)
    pos += 40 + 8 * n
    ring = [[(pts[2*k] / 1e6 + 180) % 360 - 180, pts[2*k+1] / 1e6] for k in range(n)]
    xs = [p[0] for p in ring]; ys = [p[1] for p in ring]
    if level in (1, 2, 3, 4) and min(xs) <= 127 and max(xs) >= 126 and min(ys) <= 38 and max(ys) >= 37:
        feats.append({"type": "Feature", "properties": {"level": level},
                      "geometry": {"type": "Polygon", "coordinates": [ring]}})
json.dump({"type": "FeatureCollection", "features": feats}, open(sys.argv[2], 'w'))
print(len(feats), "polygons meet the tile")
PY

# The tile's sample points: column c at 126 + c/1201, row r at 37 + (1201 - r)/1201.
half=$(echo "0.5 / 1201" | bc -l)
west=$(echo "126 - $half" | bc -l); east=$(echo "126 + 1200.5 / 1201" | bc -l)
south=$(echo "37 + $half" | bc -l); north=$(echo "38 + $half" | bc -l)
start=$(date +%s.%N)
gdal_rasterize -q -burn 1 -init 0 -ot Byte -te "$west" "$south" "$east" "$north" -ts 1201 1201 \
  "$tmp/polys.geojson" "$tmp/gdal.tif"
end=$(date +%s.%N)
echo "gdal_rasterize: $(echo "($end - $start) * 1000" | bc -l | cut -c1-7) ms (process, GeoJSON read, burn, GeoTIFF write)"

start=$(date +%s.%N)
"$build/tessaret-workbench" --quiet fix-srtm-tile --polygons="$data/gshhs_korea.b" --lakes="$tmp/none.ini" \
  --input="$data/N37E126.hgt" --output="$tmp/N37E126.hgt" >/dev/null
end=$(date +%s.%N)
echo "tessaret-workbench fix-srtm-tile: $(echo "($end - $start) * 1000" | bc -l | cut -c1-7) ms (process, polygons read, void fill, lakes, sea, tile written)"
"$build/bench/bench_worlddata_polygon_rows" --benchmark_filter=RowWise 2>/dev/null | grep BM_

# Sample-for-sample comparison of the land masks (GDAL burns by pixel
# centre; edge samples may differ where a shoreline passes a sample).
$py - "$tmp/gdal.tif" "$tmp/N37E126.hgt" <<'PY'
import struct, sys
from osgeo import gdal
g = gdal.Open(sys.argv[1]).ReadAsArray()
d = open(sys.argv[2], 'rb').read()
v = struct.unpack('>%dh' % (len(d) // 2), d)
differ = sum(1 for r in range(1201) for c in range(1201) if (v[r * 1201 + c] != 0) != (g[r][c] != 0))
print("samples classified differently:", differ, "of", 1201 * 1201)
PY
