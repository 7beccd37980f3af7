#include <gtest/gtest.h>

#include "integration/vertex_normals.h"
#include "terrain_files/normal_grids.h"

namespace tessaret {
namespace {

// Large levels take their normals from a table of small differences and
// compute the rest; both must equal the post-by-post computation, for
// differences inside and outside the table and at its edge, in grid order
// and from a file-order grid.
TEST(ComputeNormalGrids, EqualsComputePostNormalAtEveryPost) {
  for (int n : {48, 1024}) {
    TSrtmGrid g(n, n);
    uint32_t seed = 1;
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        // Bands of level ground, gentle slopes, differences around the
        // table's reach of 255, and steep slopes.
        const int spread[] = {1, 40, 300, 30000};
        seed = seed * 134775813u + 1;
        g[x][y] = int16_t(int((seed >> 8) % uint32_t(spread[(x / 16) % 4])) - spread[(x / 16) % 4] / 2);
      }
    const NormalGrids got = ComputeNormalGrids(g, n);
    const NormalGrids fileOrder = ComputeNormalGridsInFileOrder(ToFileOrder(g), n);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        const PostNormal p = ComputePostNormal(g, x, y, n);
        ASSERT_EQ(got.azimuth[x][y], p.azimuth) << n << ": " << x << "," << y;
        ASSERT_EQ(got.slope[x][y], p.slope) << n << ": " << x << "," << y;
        ASSERT_EQ(fileOrder.azimuth[n - 1 - y][x], p.azimuth) << n << ": " << x << "," << y;
        ASSERT_EQ(fileOrder.slope[n - 1 - y][x], p.slope) << n << ": " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace tessaret
