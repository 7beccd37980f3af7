// Void filling of elevation grids in two dimensions. Each void is looked at
// along eight lines through it (the axes, the diagonals and the four
// knight's-move slopes). On each line the nearest valid sample on either
// side and the slope of the terrain just beyond it give a cubic curve across
// the hole that meets both sides with their own slope (fading toward the
// straight line between them far from each side, and kept from passing far
// beyond both), so the fill follows the trend of the surrounding terrain; a
// plane is filled exactly. The curves are averaged with inverse-square
// weights on the distance to each side. A line that leaves the grid on one
// side extrapolates the other side's trend, tapering off with distance.
// Voids that no line reaches (only where valid samples are very sparse) take
// the same fill from the samples filled before them. Valid samples are never
// changed; the result depends only on the grid. Time and memory grow with
// the number of samples.
#pragma once

#include <cstdint>

#include "core/grids.h"

namespace tessaret {

struct VoidFillResult {
  int64_t voids = 0;   // voids found
  int64_t filled = 0;  // voids given a value (all of them unless no sample is valid)
};

VoidFillResult FillVoids(TSrtmGrid& grid);

}  // namespace tessaret
