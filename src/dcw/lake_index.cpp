/*
 * Answers whether a point lies in a lake by testing only the polygons filed under the point's
 * 1-degree cell. The constructor computes the boxes and fills the cells, and contains() reads
 * them. The index keeps a reference to the polygon set, which must outlive it and stay unchanged.
 */
#include "dcw/lake_index.h"

#include <algorithm>
#include <cmath>

#include "worlddata/point_in_polygon.h"

namespace tessaret {

namespace {
// Longitude -113.5 gives floor(66.5) = 66, and 180 gives 360, the last of the 361 columns.
int CellOf(float v, float low, int cells) { return std::clamp(int(std::floor(v - low)), 0, cells - 1); }
}  // namespace

LakeIndex::LakeIndex(const TGshhsFile& lakes) : lakes_(lakes), cells_(std::size_t(kColumns) * kRows) {
  boxes_.resize(lakes.Polys.size());
  for (std::size_t k = 0; k < lakes.Polys.size(); ++k) {
    const TGshhsPoly& poly = lakes.Polys[k];
    // A skipped polygon keeps its slot in boxes_, so box and polygon numbers still agree, but it
    // enters no list.
    if (poly.Level < 1 || poly.Level > 4 || poly.Points.empty()) continue;
    Box b{poly.Points[0].x, poly.Points[0].x, poly.Points[0].y, poly.Points[0].y};
    for (const GshhsPoint& p : poly.Points) {
      b.west = std::min(b.west, p.x), b.east = std::max(b.east, p.x);
      b.south = std::min(b.south, p.y), b.north = std::max(b.north, p.y);
    }
    boxes_[k] = b;
    if (!(b.west >= -180 && b.east <= 180 && b.south >= -90 && b.north <= 90)) {
      offGrid_.push_back(int32_t(k));
      continue;
    }
    for (int c = CellOf(b.west, -180, kColumns); c <= CellOf(b.east, -180, kColumns); ++c)
      for (int r = CellOf(b.south, -90, kRows); r <= CellOf(b.north, -90, kRows); ++r)
        cells_[std::size_t(c) * kRows + std::size_t(r)].push_back(int32_t(k));
  }
}

bool LakeIndex::contains(float x, float y) const {
  auto holds = [&](int32_t k) {
    const Box& b = boxes_[std::size_t(k)];
    return x >= b.west && x <= b.east && y >= b.south && y <= b.north &&
           InsidePolygon({x, y}, lakes_.Polys[std::size_t(k)]);
  };
  for (int32_t k : offGrid_)
    if (holds(k)) return true;
  // The negated test also catches NaN, which must not reach the integer conversion in CellOf.
  if (!(x >= -180 && x <= 180 && y >= -90 && y <= 90)) {
    // Off the globe: only an off-grid polygon can hold it, or one whose box
    // reaches it, which the cells cannot say; ask the whole set.
    return PointInAnyPolygon({x, y}, lakes_);
  }
  for (int32_t k : cells_[std::size_t(CellOf(x, -180, kColumns)) * kRows + std::size_t(CellOf(y, -90, kRows))])
    if (holds(k)) return true;
  return false;
}

}  // namespace tessaret
