// Vertex normals of level posts, packed into an azimuth and a slope byte.
#pragma once

#include <cstdint>

#include "core/grids.h"

namespace tessaret {

struct PostNormal {
  uint8_t azimuth = 63;  // 0 … 255, a full turn in 256 steps
  uint8_t slope = 0;     // 0 … 63, a quarter turn in 64 steps
  bool operator==(const PostNormal&) const = default;
};

// Vertical scale constant c(N) = 10 * 365221.8846 / N.
inline double NormalVerticalScale(int n) { return 10.0 * 365221.8846 / n; }

// Normal bytes of post [x][y] of the square grid g (N posts per side), from
// its four direct neighbours; border posts count as level.
PostNormal ComputePostNormal(const TSrtmGrid& g, int x, int y, int n);
// The same from the two differences a = G[x][y+1] - G[x][y-1] and
// b = G[x-1][y] - G[x+1][y].
PostNormal NormalFromDifferences(double a, double b, int n);

}  // namespace tessaret
