// Void filling of elevation grids in two dimensions: every void (-32768)
// takes the value of a smooth surface through the valid samples around it
// (the solution of Laplace's equation with the valid samples held fixed),
// found on a pyramid of coarser grids and refined level by level. Valid
// samples are never changed.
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
