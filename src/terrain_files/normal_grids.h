// Normal bytes of every post of a level grid, computed on all cores with the
// same result as post-by-post calls of ComputePostNormal.
#pragma once

#include "core/grids.h"

namespace tessaret {

struct NormalGrids {
  TNormalGrid azimuth;  // grid order, n x n
  TNormalGrid slope;
};

// Whether post [x][y] of a level of n posts per side can be computed from
// `g`: the post and, unless it is a border post, its four neighbours lie in
// the grid.
bool PostInGrid(const TSrtmGrid& g, int x, int y, int n);

// ComputePostNormal(g, x, y, n) for every x, y below n; posts for which
// PostInGrid is false keep azimuth 63 and slope 0.
NormalGrids ComputeNormalGrids(const TSrtmGrid& g, int n);

}  // namespace tessaret
