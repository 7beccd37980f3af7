// Lakes and ponds looked up by position: each polygon is filed under the
// 1-degree cells its box covers, so a point is tested only against the
// polygons whose box holds it. The answer is that of PointInAnyPolygon over
// the whole set (a point outside a polygon's box has winding 0).
#pragma once

#include <cstdint>
#include <vector>

#include "worlddata/gshhs_poly.h"

namespace tessaret {

class LakeIndex {
 public:
  explicit LakeIndex(const TGshhsFile& lakes);
  // Whether a polygon of level 1 to 4 of the set holds (x, y).
  bool contains(float x, float y) const;

 private:
  struct Box {
    float west, east, south, north;
  };
  static constexpr int kColumns = 361, kRows = 181;  // cells of -180 .. 180, -90 .. 90
  const TGshhsFile& lakes_;
  std::vector<Box> boxes_;
  std::vector<std::vector<int32_t>> cells_;  // polygon numbers per cell
  std::vector<int32_t> offGrid_;             // polygons with points off the globe: tested always
};

}  // namespace tessaret
