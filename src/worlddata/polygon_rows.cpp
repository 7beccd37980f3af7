/*
 * Classifies tile samples a row at a time against chosen shoreline polygons. The constructor
 * copies the edges of the selected polygons with their latitude range, so the source set is not
 * needed afterwards; classify then turns each polygon's sorted crossings of a row into index
 * ranges and adds them up. ClassifyTile drives this over a tile with rows in parallel, while
 * ClassifyTileBySamples builds its mask by testing each sample separately.
 */
#include "worlddata/polygon_rows.h"

#include <algorithm>

#include "core/parallel.h"
#include "worlddata/point_in_polygon.h"
#include "worlddata/tile_samples.h"

namespace tessaret {

PolygonRows::PolygonRows(const TGshhsFile& set, const std::function<bool(const TGshhsPoly&)>& select) {
  const int count = std::min<int>(set.Count, static_cast<int>(set.Polys.size()));
  for (int k = 0; k < count; ++k) {
    const TGshhsPoly& p = set.Polys[k];
    if (!select(p)) continue;
    const std::size_t n = std::min<std::size_t>(p.Points.size(), std::size_t(std::max(p.NumPoints, 0)));
    Poly poly;
    poly.south = poly.north = n ? p.Points[0].y : 0;
    for (std::size_t j = 0; j < n; ++j) {
      const GshhsPoint a = p.Points[j], b = p.Points[j + 1 == n ? 0 : j + 1];
      poly.south = std::min(poly.south, a.y);
      poly.north = std::max(poly.north, a.y);
      if (a.y != b.y) poly.edges.push_back({a.x, a.y, b.x, b.y});  // level edges never count
    }
    // A polygon with level edges only has winding 0 everywhere, so it is left out and empty() can
    // tell that nothing will match.
    if (!poly.edges.empty()) polys_.push_back(std::move(poly));
  }
}

void PolygonRows::classify(float y, std::span<const float> xs, std::span<uint8_t> out) const {
  const std::size_t n = xs.size();
  // The extra entry takes the decrement of a range that runs to the last sample, where to equals
  // n.
  std::vector<int> cover(n + 1, 0);  // difference array of "held by some polygon"
  struct Crossing {
    float x;
    int sign;
  };
  std::vector<Crossing> crossings;
  const GshhsPoint p{0, y};
  for (const Poly& poly : polys_) {
    if (!(poly.south < y && y <= poly.north)) continue;  // no edge can cross this row
    crossings.clear();
    int total = 0;
    for (const Edge& e : poly.edges) {
      int sign = 0;
      if (e.ay < y && y <= e.by) sign = 1;
      else if (e.by < y && y <= e.ay) sign = -1;
      if (!sign) continue;
      crossings.push_back({EdgeCrossingX(p, {e.ax, e.ay}, {e.bx, e.by}), sign});
      total += sign;
    }
    if (crossings.empty()) continue;
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    // A sample at x counts the crossings at or east of x: for x <= c[0] all
    // of them, for c[j-1] < x <= c[j] those from j on, east of the last none.
    int winding = total;
    std::size_t from = 0;
    for (std::size_t j = 0; j < crossings.size();) {
      const float cx = crossings[j].x;
      // upper_bound puts a sample exactly at the crossing into the range before it, as the
      // at-or-east rule asks. With xs 0, 1, 2, 3 and crossings at 0.5 (sign -1) and 2 (sign 1),
      // total is 0, the first range is skipped, the second covers indices 1 and 2, and the result
      // is 0, 1, 1, 0.
      const std::size_t to = std::size_t(std::upper_bound(xs.begin(), xs.end(), cx) - xs.begin());
      if (winding != 0 && to > from) {
        ++cover[from];
        --cover[to];
      }
      from = std::max(from, to);
      // Crossings at the same x leave the winding together, since no sample can lie between them.
      for (; j < crossings.size() && crossings[j].x == cx; ++j) winding -= crossings[j].sign;
    }
  }
  int running = 0;
  for (std::size_t k = 0; k < n; ++k) {
    // Ranges of one polygon never overlap, so the running sum is the number of polygons holding
    // sample k.
    running += cover[k];
    out[k] = running > 0 ? 1 : 0;
  }
}

bool AnyLevel(const TGshhsPoly& p) { return p.Level >= 1 && p.Level <= 4; }
std::function<bool(const TGshhsPoly&)> WithId(int32_t id) {
  return [id](const TGshhsPoly& p) { return AnyLevel(p) && p.Id == id; };
}
bool IslandLevel(const TGshhsPoly& p) { return p.Level == 3; }

Grid<uint8_t> ClassifyTile(const PolygonRows& rows, int lon, int lat, int N, int width, int height, int threads) {
  Grid<uint8_t> mask(width, height, 0);
  std::vector<float> xs(static_cast<std::size_t>(width));
  for (int c = 0; c < width; ++c) xs[c] = SamplePoint(lon, lat, c, 0, N).x;
  if (rows.empty()) return mask;
  ForEachTask(height, threads, [&](long long r) {
    // Each row has its own buffer and writes only its own cells of the mask, so the tasks need no
    // lock.
    std::vector<uint8_t> out(static_cast<std::size_t>(width));
    rows.classify(SamplePoint(lon, lat, 0, int(r), N).y, xs, out);
    for (int c = 0; c < width; ++c) mask[c][r] = out[c];
  });
  return mask;
}

Grid<uint8_t> ClassifyTileBySamples(const TGshhsFile& set, const std::function<bool(const TGshhsPoly&)>& select,
                                    int lon, int lat, int N, int width, int height) {
  Grid<uint8_t> mask(width, height, 0);
  const int count = std::min<int>(set.Count, static_cast<int>(set.Polys.size()));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const GshhsPoint p = SamplePoint(lon, lat, c, r, N);
      for (int k = 0; k < count; ++k)
        if (select(set.Polys[k]) && InsidePolygon(p, set.Polys[k])) {
          mask[c][r] = 1;
          break;
        }
    }
  return mask;
}

}  // namespace tessaret
