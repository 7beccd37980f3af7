/*
 * Turns a longitude and latitude into a theater cell by projecting, counting 250 m cells from the
 * mesh origin, and grouping them by four. The mesh values are copied at construction, while the
 * marks grid is held by reference and must outlive the projector.
 */
#include "dcw/e00_projection.h"

#include <cmath>

#include "core/numbers.h"

namespace tessaret {

namespace {
constexpr double kSphereRadius = 6370997.0;
constexpr double kCell250 = 250.0;
// Cells beyond this are outside in any theater; it keeps the arithmetic of
// far-off points within 64 bits.
constexpr double kFarCells = 1e12;
}  // namespace

E00Projector::E00Projector(const E00ProjectionSettings& s, const MeshState& mesh, TTdfGrid& marks)
    : projector_(MakeProjector(0, {kSphereRadius, s.centreLon * 1000000.0, s.centreLat * 1000000.0, 0, 0})),
      half_(s.size128 ? 4096 : 2048),
      last_(s.size128 ? 2047 : 1023),
      originX_(mesh.ProjOriginX),
      originY_(mesh.ProjOriginY),
      centreX_(mesh.TheaterCenterPosX),
      centreY_(mesh.TheaterCenterPosY),
      marks_(marks) {}

E00GridPoint E00Projector::project(double lon, double lat) {
  double x = lon, y = lat;
  projector_(x, y);
  // Rows count down from the top while y grows northward, hence the swapped subtraction.
  const double cx = (x - originX_) / kCell250, cy = (originY_ - y) / kCell250;
  if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > kFarCells || std::fabs(cy) > kFarCells)
    return {0, 0, true};
  const int64_t column250 = Round(cx), row250 = Round(cy);
  E00GridPoint p;
  // With 1024 cells a side, a point on the centre cell gives 2048 / 4 = column 512, and rowFromTop
  // 512 becomes row 1023 - 512 = 511.
  p.column = (column250 - centreX_ + half_) / 4;
  const int64_t rowFromTop = (row250 - centreY_ + half_) / 4;
  p.row = last_ - rowFromTop;
  p.outside = !(p.column >= 0 && p.column <= last_ && p.row >= 0 && p.row <= last_);
  if (!p.outside && marks_.inside(4 * p.column, 4 * rowFromTop)) marks_[4 * p.column][4 * rowFromTop] = 1;
  return p;
}

}  // namespace tessaret
