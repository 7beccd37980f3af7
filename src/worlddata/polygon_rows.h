// Point-in-polygon classification of whole rows of tile samples: for each
// row the edges' crossings are found once (the same EdgeCrossingX and the
// same upward and downward rules as the per-point winding test) and the
// samples of the row are classified from the sorted crossings. Gives the
// answers of the per-point tests, sample for sample.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/grids.h"
#include "worlddata/gshhs_poly.h"

namespace tessaret {

class PolygonRows {
 public:
  // The polygons of `set` (entries below Count) that `select` takes.
  PolygonRows(const TGshhsFile& set, const std::function<bool(const TGshhsPoly&)>& select);
  // out[k] = 1 when any selected polygon holds (xs[k], y), else 0; the xs
  // must not decrease.
  void classify(float y, std::span<const float> xs, std::span<uint8_t> out) const;
  bool empty() const { return polys_.empty(); }

 private:
  struct Edge {
    float ax, ay, bx, by;
  };
  struct Poly {
    std::vector<Edge> edges;
    float south, north;  // extremes of the points
  };
  std::vector<Poly> polys_;
};

// Selections of the tests: every polygon of levels 1 to 4 (PointInAnyPolygon),
// one Id (PointInPolygonWithId), the islands (PointInIsland).
bool AnyLevel(const TGshhsPoly& p);
std::function<bool(const TGshhsPoly&)> WithId(int32_t id);
bool IslandLevel(const TGshhsPoly& p);

// The mask of a whole tile of N intervals per degree, (N + 1) x (N + 1)
// samples for N = 120 or the 1201 x 1201 samples of an SRTM-3 tile:
// mask[c][r] = 1 where a selected polygon holds sample (c, r). Rows may run
// on several threads (0: every core); the result is the same.
Grid<uint8_t> ClassifyTile(const PolygonRows& rows, int lon, int lat, int N, int width, int height, int threads = 1);
// The same by one winding test per sample: the yardstick.
Grid<uint8_t> ClassifyTileBySamples(const TGshhsFile& set, const std::function<bool(const TGshhsPoly&)>& select,
                                    int lon, int lat, int N, int width, int height);

}  // namespace tessaret
