#!/bin/sh
# The void fill (tessaret-workbench fill-voids) against GDAL's
# gdal_fillnodata.py on the real tile N34E126 with holes cut into it, the
# cut samples being the known truth: mean and largest error over the holes,
# and the time of each (whole processes: read, fill, write).
# Holes: "small" (an 80 x 80 square, a 250 x 12 strip and a 40 x 60 block on
# the tile's edge) and "large" (an ellipse of 900 x 700 samples over the
# coast, the sea first set to 0 as in SRTM tiles).
#
# Usage: bench/worlddata_void_fill_vs_gdal.sh [BUILD]   (needs gdal-bin, python3-gdal)
set -eu
build=${1:-build}
data=${TESSARET_REAL_DATA:-/work/shared/data}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
py=/usr/bin/python3
ms() { echo "($2 - $1) * 1000" | bc -l | cut -c1-7; }

for case in small large; do
  mkdir -p "$tmp/$case/holed" "$tmp/$case/truth" "$tmp/$case/ours"
  $py - "$data/N34E126.hgt" "$tmp/$case" "$case" <<'PY'
import struct, sys
src, out, case = sys.argv[1:]
v = list(struct.unpack('>%dh' % (1201 * 1201), open(src, 'rb').read()))
if case == 'large':
    v = [max(x, 0) for x in v]
open(out + '/truth/N34E126.hgt', 'wb').write(struct.pack('>%dh' % len(v), *v))
holes = []
if case == 'small':
    for c0, r0, w, h in ((300, 300, 80, 80), (700, 900, 250, 12), (0, 500, 40, 60)):
        holes += [(c, r) for c in range(c0, c0 + w) for r in range(r0, r0 + h)]
else:
    holes = [(c, r) for c in range(1201) for r in range(1201) if ((c - 600) / 450) ** 2 + ((r - 650) / 350) ** 2 <= 1]
for c, r in holes:
    v[r * 1201 + c] = -32768
open(out + '/holed/N34E126.hgt', 'wb').write(struct.pack('>%dh' % len(v), *v))
PY
  t0=$(date +%s.%N)
  "$build/tessaret-workbench" --quiet fill-voids --file="$tmp/$case/holed/N34E126.hgt" --output="$tmp/$case/ours/N34E126.hgt" >/dev/null
  t1=$(date +%s.%N)
  # A search distance that reaches the middle of the largest hole.
  gdal_fillnodata.py -q -md 600 "$tmp/$case/holed/N34E126.hgt" "$tmp/$case/gdal.tif" >/dev/null
  t2=$(date +%s.%N)
  echo "$case holes: tessaret $(ms "$t0" "$t1") ms, gdal_fillnodata.py $(ms "$t1" "$t2") ms"
  $py - "$tmp/$case" <<'PY'
import struct, sys
from osgeo import gdal
d = sys.argv[1]
read = lambda p: struct.unpack('>%dh' % (1201 * 1201), open(p, 'rb').read())
truth, holed, ours = read(d + '/truth/N34E126.hgt'), read(d + '/holed/N34E126.hgt'), read(d + '/ours/N34E126.hgt')
g = gdal.Open(d + '/gdal.tif').ReadAsArray().ravel()
idx = [k for k in range(len(holed)) if holed[k] == -32768]
for name, f in (('tessaret', lambda k: ours[k]), ('gdal', lambda k: float(g[k]))):
    e = [abs(f(k) - truth[k]) for k in idx]
    print("  %-8s mean error %.2f m, largest %d m over %d voids" % (name, sum(e) / len(e), max(e), len(idx)))
assert all(ours[k] == truth[k] for k in range(len(holed)) if holed[k] != -32768), "a valid sample changed"
PY
done
