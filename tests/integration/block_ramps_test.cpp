// The generic ramps and corner fills against the four sides and four corners
// written out one by one, on random terrain.
#include "integration/block_ramps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tessaret {
namespace {

constexpr int kN = 40;

TSrtmGrid RandomGrid(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-300, 3000);
  TSrtmGrid g(kN, kN);
  for (int16_t& v : g.values()) v = int16_t(d(rng));
  return g;
}

// Keeps the low 16 bits as a signed value: 40000 becomes -25536.
int16_t W(long v) { return int16_t(uint16_t(v)); }
// Rounds a half to the even neighbour in the default mode: 2.5 gives 2, 3.5 gives 4.
long R(double v) { return long(std::nearbyint(v)); }
// Reads a height as unsigned: -2 and -4 become 65534 and 65532, half their sum is 65533, and W
// turns that into -3.
long U(const TSrtmGrid& g, int x, int y) { return uint16_t(g[x][y]); }

// One corner as written for it: phase 1 rows of halves, phase 2 rows of quarters.
void LiteralCorner(TSrtmGrid& G, const PostBlock& k, BlockCorner corner) {
  // Phase 1 fills six posts of the 3 x 3 corner, phase 2 the other three. Rows run from the
  // outside inwards, as each reads the row beyond it. The side ramps must have run before, since
  // the posts pulled towards lie on them.
  const int x0 = k.x0, y0 = k.y0, x3 = k.x3, y3 = k.y3;
  switch (corner) {
    case BlockCorner::XMinusYMinus: {
      const int xa = x0 - 3;
      for (int e = 0; e < 3; ++e)
        for (int i = e; i <= 2; ++i) {
          const int y = y0 - 3 + e, x = xa + i;
          // The pull towards the side ramp grows with i: for h = 100 and a ramp post of 200, i =
          // 0, 1, 2 gives 100, 125, 150.
          const long h = (U(G, x - 1, y - 1) + U(G, x, y - 1)) / 2;
          G[x][y] = W(h - R(i / 4.0 * W(h - G[x0][y])));
        }
      for (int e = 0; e < 2; ++e)
        for (int i = 0; i <= e; ++i) {
          const int y = y0 - 2 + e, x = xa + i;
          // The fourth neighbour is in the same row; for i = 1 it is the post just written, so i
          // must rise.
          const long q = (U(G, x - 1, y - 1) + U(G, x, y - 1) + U(G, x + 1, y - 1) + U(G, x - 1, y)) / 4;
          // Both posts of the last row are pulled towards column xa, whereas the two YPlus corners
          // use each post's own column.
          G[x][y] = W(q - R(e / 4.0 * W(q - G[xa][y0])));
        }
      break;
    }
    case BlockCorner::XPlusYMinus: {
      // Mirrored in x: columns count down from x3 + 3, and the neighbour in the same row is at x +
      // 1.
      const int xb = x3 + 3;
      for (int e = 0; e < 3; ++e)
        for (int i = e; i <= 2; ++i) {
          const int y = y0 - 3 + e, x = xb - i;
          const long h = (U(G, x + 1, y - 1) + U(G, x, y - 1)) / 2;
          G[x][y] = W(h - R(i / 4.0 * W(h - G[x3][y])));
        }
      for (int e = 0; e < 2; ++e)
        for (int i = 0; i <= e; ++i) {
          const int y = y0 - 2 + e, x = xb - i;
          const long q = (U(G, x - 1, y - 1) + U(G, x, y - 1) + U(G, x + 1, y - 1) + U(G, x + 1, y)) / 4;
          G[x][y] = W(q - R(e / 4.0 * W(q - G[xb][y0])));
        }
      break;
    }
    case BlockCorner::XPlusYPlus: {
      const int xb = x3 + 3;
      for (int e = 0; e < 3; ++e)
        for (int i = e; i <= 2; ++i) {
          const int y = y3 + 3 - e, x = xb - i;
          const long h = (U(G, x + 1, y + 1) + U(G, x, y + 1)) / 2;
          G[x][y] = W(h - R(i / 4.0 * W(h - G[x3][y])));
        }
      for (int e = 0; e < 2; ++e)
        for (int i = 0; i <= e; ++i) {
          const int y = y3 + 2 - e, x = xb - i;
          const long q = (U(G, x - 1, y + 1) + U(G, x, y + 1) + U(G, x + 1, y + 1) + U(G, x + 1, y)) / 4;
          G[x][y] = W(q - R(e / 4.0 * W(q - G[x][y3])));
        }
      break;
    }
    case BlockCorner::XMinusYPlus: {
      const int xa = x0 - 3;
      for (int e = 0; e < 3; ++e)
        for (int i = e; i <= 2; ++i) {
          const int y = y3 + 3 - e, x = xa + i;
          const long h = (U(G, x - 1, y + 1) + U(G, x, y + 1)) / 2;
          G[x][y] = W(h - R(i / 4.0 * W(h - G[x0][y])));
        }
      for (int e = 0; e < 2; ++e)
        for (int i = 0; i <= e; ++i) {
          const int y = y3 + 2 - e, x = xa + i;
          const long q = (U(G, x - 1, y + 1) + U(G, x, y + 1) + U(G, x + 1, y + 1) + U(G, x - 1, y)) / 4;
          G[x][y] = W(q - R(e / 4.0 * W(q - G[x][y3])));
        }
      break;
    }
  }
}

// Joins the edge post to the untouched post four steps out: 100 and 200 give 125, 150 and 175
// between them. The whole difference is rounded here, while a corner rounds the fraction alone:
// from 101 towards 99, e = 1 gives R(100.5) = 100, but 101 - R(0.5) = 101.
void LiteralSide(TSrtmGrid& G, const PostBlock& k, BlockSide side) {
  for (int p = (side == BlockSide::YMinus || side == BlockSide::YPlus) ? k.x0 : k.y0;
       p <= ((side == BlockSide::YMinus || side == BlockSide::YPlus) ? k.x3 : k.y3); ++p)
    for (int e = 1; e <= 3; ++e) switch (side) {
        case BlockSide::YMinus: G[p][k.y0 - e] = W(R(G[p][k.y0] - e / 4.0 * W(G[p][k.y0] - G[p][k.y0 - 4]))); break;
        case BlockSide::YPlus: G[p][k.y3 + e] = W(R(G[p][k.y3] - e / 4.0 * W(G[p][k.y3] - G[p][k.y3 + 4]))); break;
        case BlockSide::XMinus: G[k.x0 - e][p] = W(R(G[k.x0][p] - e / 4.0 * W(G[k.x0][p] - G[k.x0 - 4][p]))); break;
        case BlockSide::XPlus: G[k.x3 + e][p] = W(R(G[k.x3][p] - e / 4.0 * W(G[k.x3][p] - G[k.x3 + 4][p]))); break;
      }
}

TEST(BlockRamps, SidesAndCornersMatchTheirWrittenOutForms) {
  // A 4 x 4 repair block and a wide objective footprint.
  for (const PostBlock block : {PostBlock{10, 12, 13, 15}, PostBlock{6, 5, 30, 21}}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      TSrtmGrid generic = RandomGrid(seed), literal = generic;
      // The written-out forms index without a range check, so the margin is confirmed first.
      ASSERT_TRUE(RampsFit(block, kN));
      for (BlockSide side : kBlockSides) {
        std::vector<RampPost> buffer;
        RampBlockSide(generic, block, side, buffer);
        LiteralSide(literal, block, side);
      }
      for (BlockCorner corner : kBlockCorners) {
        FillBlockCorner(generic, block, corner);
        LiteralCorner(literal, block, corner);
      }
      // Comparing whole grids also catches a write outside the ramps.
      ASSERT_EQ(generic, literal) << "seed " << seed << ", block at " << block.x0 << "," << block.y0;
    }
  }
}

TEST(BlockRamps, FitNeedsFourPostsOnEverySide) {
  // Posts run from 0 to 11, so 4 - 4 = 0 and 7 + 4 = 11 just fit. Each case below moves one edge
  // by one, reaching -1 or 12.
  EXPECT_TRUE(RampsFit({4, 4, 7, 7}, 12));
  EXPECT_FALSE(RampsFit({3, 4, 7, 7}, 12));
  EXPECT_FALSE(RampsFit({4, 3, 7, 7}, 12));
  EXPECT_FALSE(RampsFit({4, 4, 8, 7}, 12));
  EXPECT_FALSE(RampsFit({4, 4, 7, 8}, 12));
}

}  // namespace
}  // namespace tessaret
