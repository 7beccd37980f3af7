#include "terrain_files/vertex_normals.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace tessaret {
namespace {

const PostNormal kLevel{63, 0};

TEST(VertexNormals, VerticalScaleDependsOnlyOnTheLevelSize) {
  EXPECT_EQ(NormalVerticalScale(4096), 891.6549916992187);
  EXPECT_EQ(NormalVerticalScale(2048), 1783.3099833984375);
  EXPECT_EQ(NormalVerticalScale(1024), 3566.619966796875);
}

// One interior post [1][1] of a 3 x 3 grid and its four neighbours.
TEST(VertexNormals, InteriorPostFromItsNeighbours) {
  struct Case {
    int north, south, west, east;  // a = north - south, b = west - east
    int n;
    int azimuth, slope;  // slope -1: not checked
  };
  const Case cases[] = {
      {0, 0, 0, 0, 4096, 63, 0},
      {500, 500, 500, 500, 4096, 63, 0},
      {7, 7, 0, 40, 4096, 191, -1},    // a = 0, b < 0
      {0, 0, 40, 0, 4096, 63, -1},     // a = 0, b > 0
      {40, 0, 9, 9, 4096, 0, -1},      // a > 0, b = 0
      {891, 0, 0, 0, 4096, 0, 31},     // the tilt passes a quarter turn's half
      {892, 0, 0, 0, 4096, 0, 32},     //   between 891 and 892
      {20000, 0, 0, 0, 4096, 0, 62},
      {10, 0, 0, 0, 4096, 0, 0},
      {100, 0, 100, 0, 4096, 31, 6},
      {0, 10, 0, 0, 4096, 127, -1},    // a = -10, b = 0
      {892, 0, 0, 0, 2048, 0, 18},     // the same step is flatter on a coarser level
      // Differences beyond the 16-bit range.
      {32767, -32768, -32768, 32767, 4096, 223, 63},
  };
  for (const Case& c : cases) {
    TSrtmGrid g(3, 3, 0);
    g[1][2] = static_cast<int16_t>(c.north);
    g[1][0] = static_cast<int16_t>(c.south);
    g[0][1] = static_cast<int16_t>(c.west);
    g[2][1] = static_cast<int16_t>(c.east);
    const std::string what = "a = " + std::to_string(c.north - c.south) + ", b = " + std::to_string(c.west - c.east) +
                             ", N = " + std::to_string(c.n);
    for (const PostNormal p : {ComputePostNormal(g, 1, 1, c.n), NormalFromNeighbours(c.north, c.south, c.west, c.east, 1, 1, c.n)}) {
      EXPECT_EQ(p.azimuth, c.azimuth) << what;
      if (c.slope >= 0) {
        EXPECT_EQ(p.slope, c.slope) << what;
      }
    }
  }
}

TSrtmGrid SteepGrid(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-32768, 32767);
  TSrtmGrid g(width, height);
  for (auto& v : g.values()) v = static_cast<int16_t>(d(rng));
  return g;
}

TEST(VertexNormals, BorderPostsAreLevelWhateverTheirNeighbours) {
  // The grid is larger than N: posts on row or column N - 1 still count as
  // border although their neighbours exist.
  const int n = 6;
  const TSrtmGrid g = SteepGrid(n + 1, n + 1, 7);
  int sloped = 0;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const PostNormal p = ComputePostNormal(g, x, y, n);
      if (x == 0 || y == 0 || x == n - 1 || y == n - 1) EXPECT_EQ(p, kLevel) << x << ", " << y;
      else sloped += p != kLevel;
    }
  EXPECT_GT(sloped, 0);
  EXPECT_EQ(NormalFromNeighbours(900, 0, 900, 0, 0, 1, 4096), kLevel);
  EXPECT_EQ(NormalFromNeighbours(900, 0, 900, 0, 1, 4095, 4096), kLevel);
  EXPECT_EQ(ComputePostNormal(TSrtmGrid(1, 1, 5), 0, 0, 1), kLevel);
  for (int n : {3, 1024, 4096, 1 << 30}) EXPECT_EQ(NormalFromDifferences(0, 0, n), kLevel) << n;
}

TEST(VertexNormals, AGridWithOnlyThreeRowsServesTheMiddlePost) {
  const TSrtmGrid g(3, 4, 0);  // rows 0 … 2, each 4 values long
  EXPECT_EQ(ComputePostNormal(g, 1, 1, 4096), kLevel);
}

TEST(VertexNormals, WholeGridIsTheSameForEveryThreadCount) {
  for (int n : {0, 1, 2, 3, 67}) {
    const TSrtmGrid g = SteepGrid(n, n, 11 + n);
    TNormalGrid azimuth, slope;
    ComputeNormalGrids(g, n, azimuth, slope, 1);
    ASSERT_EQ(azimuth.width(), n);
    ASSERT_EQ(slope.height(), n);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        const PostNormal p = ComputePostNormal(g, x, y, n);
        ASSERT_EQ(azimuth[x][y], p.azimuth) << n << ": " << x << ", " << y;
        ASSERT_EQ(slope[x][y], p.slope) << n << ": " << x << ", " << y;
      }
    for (int threads : {0, 2, 3, 7, 100}) {
      TNormalGrid a2(5, 5, 9), s2;  // stale content is replaced
      ComputeNormalGrids(g, n, a2, s2, threads);
      EXPECT_EQ(a2, azimuth) << n << " posts, " << threads << " threads";
      EXPECT_EQ(s2, slope) << n << " posts, " << threads << " threads";
    }
  }
}

// Large levels take their normals from a table of small differences and
// compute the rest; both must equal the post-by-post computation, for
// differences inside and outside the table and at its edge.
TEST(VertexNormals, WholeGridOfALargeLevelEqualsComputePostNormalAtEveryPost) {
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
    TNormalGrid azimuth, slope;
    ComputeNormalGrids(g, n, azimuth, slope);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        const PostNormal p = ComputePostNormal(g, x, y, n);
        ASSERT_EQ(azimuth[x][y], p.azimuth) << n << ": " << x << "," << y;
        ASSERT_EQ(slope[x][y], p.slope) << n << ": " << x << "," << y;
      }
  }
  const NormalLookup lookup(4096);
  for (int twice = 0; twice < 2; ++twice)  // as first worked out, then as kept
    for (int a : {-256, -255, -1, 0, 1, 254, 255, 256})
      for (int b : {-256, -255, 0, 255, 256}) EXPECT_EQ(lookup(a, b), NormalFromDifferences(a, b, 4096)) << a << ", " << b;
}

TEST(VertexNormals, WholeGridRefusesAGridSmallerThanN) {
  TNormalGrid azimuth, slope;
  EXPECT_THROW(ComputeNormalGrids(TSrtmGrid(8, 7), 8, azimuth, slope), std::invalid_argument);
  EXPECT_THROW(ComputeNormalGrids(TSrtmGrid(7, 8), 8, azimuth, slope), std::invalid_argument);
  EXPECT_THROW(ComputeNormalGrids(TSrtmGrid(8, 8), -1, azimuth, slope), std::invalid_argument);
}

}  // namespace
}  // namespace tessaret
