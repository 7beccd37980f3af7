// Positions of e00 points on the theater grid: 1 km cells, row 0 at the
// south, through the Lambert azimuthal equal-area projection about the
// theater's centre and the 250 m mesh's projected origin.
#pragma once

#include <cstdint>

#include "core/grids.h"
#include "core/mesh_state.h"
#include "support/projections.h"

namespace tessaret {

struct E00ProjectionSettings {
  int centreLon = -114;  // whole degrees (ED_center_lon)
  int centreLat = 39;    // ED_center_lat
  bool size128 = false;  // CB_128: 2048 cells a side instead of 1024
};

struct E00GridPoint {
  int64_t column = 0;
  int64_t row = 0;
  bool outside = false;
};

class E00Projector {
 public:
  // `marks` (the tdf grid) gets 1 at [4 column][4 rowFromTop] for every
  // inside point, where it has that cell.
  E00Projector(const E00ProjectionSettings& settings, const MeshState& mesh, TTdfGrid& marks);
  // ProjectE00Point. A point without an image (the centre's antipode) is
  // outside, at column and row 0.
  E00GridPoint project(double lon, double lat);

 private:
  PointProjector projector_;
  int64_t half_, last_;
  double originX_, originY_;
  int64_t centreX_, centreY_;
  TTdfGrid& marks_;
};

}  // namespace tessaret
