#!/bin/sh
# The void fill (tessaret-workbench fill-voids) against GDAL's
# gdal_fillnodata.py on the real tile N34E126 with holes cut into it, the
# cut samples being the known truth: mean and largest error over the holes,
# and the time of each (whole processes: read, fill, write).
# Holes:
#   small   an 80 x 80 square, a 250 x 12 strip and a 40 x 60 block on the
#           tile's edge
#   large   an ellipse of 900 x 700 samples over the coast
#   coast   every sample within 10 samples of the coastline in the upper
#           two thirds of the tile (a strip along the whole coast)
#   medium  seven discs of radius 30 to 110 over land, sea and coast
#   rough   two ellipses (600 x 400, 120 x 300) in made-up rough terrain:
#           waves of 40 to 400 samples and up to 400 m, in place of the tile
# In "large", "coast" and "medium" the sea is first set to 0, as in SRTM
# tiles.
#
# Usage: bench/worlddata_void_fill_vs_gdal.sh [BUILD] [CASE...]
#        (needs gdal-bin, python3-gdal; KEEP=DIR keeps the tiles in DIR)
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
cases=${*:-small large coast medium rough}
data=${TESSARET_REAL_DATA:-/work/shared/data}
if [ -n "${KEEP:-}" ]; then tmp=$KEEP; mkdir -p "$tmp"; else
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
fi
py=/usr/bin/python3
ms() { echo "($2 - $1) * 1000" | bc -l | cut -c1-7; }

for case in $cases; do
  mkdir -p "$tmp/$case/holed" "$tmp/$case/truth" "$tmp/$case/ours"
  $py - "$data/N34E126.hgt" "$tmp/$case" "$case" <<'PY'
import math, random, struct, sys
src, out, case = sys.argv[1:]
n = 1201
v = list(struct.unpack('>%dh' % (n * n), open(src, 'rb').read()))
if case in ('large', 'coast', 'medium'):
    v = [max(x, 0) for x in v]
if case == 'rough':
    random.seed(7)
    waves = [(random.uniform(0, 6.28), random.uniform(0, 6.28), random.choice([40, 60, 90, 150, 250, 400]),
              random.uniform(50, 400)) for _ in range(14)]
    v = [int(round(1500 + sum(A * math.sin(2 * math.pi * (c * math.cos(a) + r * math.sin(a)) / L + b)
                              for a, b, L, A in waves))) for r in range(n) for c in range(n)]
open(out + '/truth/N34E126.hgt', 'wb').write(struct.pack('>%dh' % len(v), *v))
holes = []
if case == 'small':
    for c0, r0, w, h in ((300, 300, 80, 80), (700, 900, 250, 12), (0, 500, 40, 60)):
        holes += [(c, r) for c in range(c0, c0 + w) for r in range(r0, r0 + h)]
elif case == 'large':
    holes = [(c, r) for c in range(n) for r in range(n) if ((c - 600) / 450) ** 2 + ((r - 650) / 350) ** 2 <= 1]
elif case == 'coast':
    land = lambda c, r: v[r * n + c] > 0
    rows = 800
    coast = [(c, r) for r in range(rows) for c in range(n) if land(c, r) and any(
        0 <= c + dc < n and 0 <= r + dr < n and not land(c + dc, r + dr)
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
    d = 10
    cut = set()
    for c, r in coast:
        for dr in range(-d, d + 1):
            if 0 <= r + dr < rows:
                for dc in range(-d, d + 1):
                    if 0 <= c + dc < n:
                        cut.add((c + dc, r + dr))
    holes = list(cut)
elif case == 'rough':
    holes = [(c, r) for c in range(n) for r in range(n)
             if ((c - 600) / 300) ** 2 + ((r - 600) / 200) ** 2 <= 1 or ((c - 200) / 60) ** 2 + ((r - 1000) / 150) ** 2 <= 1]
else:
    discs = ((200, 150, 60), (500, 250, 110), (900, 120, 45), (1000, 500, 80),
             (350, 620, 70), (700, 700, 30), (150, 900, 50))
    for x0, y0, rad in discs:
        holes += [(c, r) for c in range(x0 - rad, x0 + rad + 1) for r in range(y0 - rad, y0 + rad + 1)
                  if 0 <= c < n and 0 <= r < n and (c - x0) ** 2 + (r - y0) ** 2 <= rad * rad]
for c, r in holes:
    v[r * n + c] = -32768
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
