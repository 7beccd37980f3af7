#include "core/grids.h"

#include <gtest/gtest.h>

namespace tessaret {
namespace {

TEST(Grids, FileOrderAndGridOrderAreInverse) {
  // F[r][c]: 3 rows, 2 columns; G[c][N-1-r] = F[r][c].
  Grid<int16_t> f(3, 2);
  int v = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) f[r][c] = static_cast<int16_t>(v++);
  const auto g = ToGridOrder(f);
  ASSERT_EQ(g.width(), 2);
  ASSERT_EQ(g.height(), 3);
  EXPECT_EQ(g[0][2], f[0][0]);  // file row 0 is the top (y = N - 1)
  EXPECT_EQ(g[1][0], f[2][1]);
  EXPECT_EQ(ToFileOrder(g), f);
}

TEST(Grids, CheckedAccessThrowsOutside) {
  TSrtmGrid g(2, 3);
  g.at(1, 2) = 7;
  EXPECT_EQ(g[1][2], 7);
  EXPECT_THROW(g.at(2, 0), GridRangeError);
  EXPECT_THROW(g.at(0, -1), GridRangeError);
}

}  // namespace
}  // namespace tessaret
