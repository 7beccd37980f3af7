// Normal bytes of every post of a level grid, computed on all cores with the
// same result as post-by-post calls of ComputePostNormal.
#pragma once

#include "core/grids.h"

namespace tessaret {

struct NormalGrids {
  TNormalGrid azimuth;  // n x n, in the order of the elevation grid
  TNormalGrid slope;
};

// Whether post [x][y] of a level of n posts per side can be computed from
// `g`: the post and, unless it is a border post, its four neighbours lie in
// the grid.
bool PostInGrid(const TSrtmGrid& g, int x, int y, int n);

// ComputePostNormal(g, x, y, n) for every x, y below n; posts for which
// PostInGrid is false keep azimuth 63 and slope 0.
NormalGrids ComputeNormalGrids(const TSrtmGrid& g, int n);

// The same for a grid held in file order, F[r][c] = G[c][n - 1 - r] (at
// least n x n): the normal bytes of grid post [c][n - 1 - r], indexed [r][c].
NormalGrids ComputeNormalGridsInFileOrder(const TSrtmGrid& f, int n);

}  // namespace tessaret
