#include "integration/block_ramps.h"

#include "core/numbers.h"

namespace tessaret {

bool RampsFit(const PostBlock& b, int n) {
  // A footprint whose corners wrapped in 16-bit arithmetic (an objective far
  // outside the theater) comes out inverted; its edges lie outside the grid.
  if (b.x0 > b.x3 || b.y0 > b.y3) return false;
  return b.x0 - kRampWidth >= 0 && b.y0 - kRampWidth >= 0 && b.x3 + kRampWidth < n && b.y3 + kRampWidth < n;
}

namespace {

// n / 4 rounded to nearest, halves to even: exactly round(n / 4.0), without
// the floating point (every operand here is a small integer).
int RoundQuarter(int n) {
  const int q = n >> 2, r = n & 3;  // floor division, remainder 0 … 3
  return r < 2 ? q : r > 2 ? q + 1 : q + (q & 1);
}

// The value e quarters of the way from `edge` towards the post four steps
// out: round(edge - e/4 * f).
int16_t RampValue(int16_t edge, int16_t difference, int e) { return Wrap16(RoundQuarter(4 * edge - e * difference)); }

uint16_t U(int16_t v) { return static_cast<uint16_t>(v); }

}  // namespace

const std::vector<RampPost>& RampBlockSide(TSrtmGrid& g, const PostBlock& b, BlockSide side,
                                           std::vector<RampPost>& out) {
  out.clear();
  // Along the edge at `line`; `step` points away from the block.
  const bool alongX = side == BlockSide::YMinus || side == BlockSide::YPlus;
  const int step = (side == BlockSide::YMinus || side == BlockSide::XMinus) ? -1 : 1;
  const int line = side == BlockSide::YMinus ? b.y0 : side == BlockSide::YPlus ? b.y3
                   : side == BlockSide::XMinus ? b.x0 : b.x3;
  if (alongX) {
    for (int x = b.x0; x <= b.x3; ++x) {
      int16_t* column = g[x];
      const int16_t edge = column[line];
      const int16_t f = Wrap16(static_cast<int>(edge) - column[line + step * kRampWidth]);
      for (int e = 1; e < kRampWidth; ++e) {
        const int y = line + step * e;
        column[y] = RampValue(edge, f, e);
        out.push_back({x, y, column[y], f});
      }
    }
  } else {
    for (int y = b.y0; y <= b.y3; ++y) {
      const int16_t edge = g[line][y];
      const int16_t f = Wrap16(static_cast<int>(edge) - g[line + step * kRampWidth][y]);
      for (int e = 1; e < kRampWidth; ++e) {
        const int x = line + step * e;
        g[x][y] = RampValue(edge, f, e);
        out.push_back({x, y, g[x][y], f});
      }
    }
  }
  return out;
}

void FillBlockCorner(TSrtmGrid& g, const PostBlock& b, BlockCorner corner) {
  const int sx = (corner == BlockCorner::XMinusYMinus || corner == BlockCorner::XMinusYPlus) ? -1 : 1;
  const int sy = (corner == BlockCorner::XMinusYMinus || corner == BlockCorner::XPlusYMinus) ? -1 : 1;
  const int cornerX = sx < 0 ? b.x0 - 3 : b.x3 + 3;  // outermost column of the corner
  const int edgeX = sx < 0 ? b.x0 : b.x3;             // the block's column on this side
  const int farY = sy < 0 ? b.y0 - 3 : b.y3 + 3;      // outermost row of the corner
  auto xAt = [&](int i) { return cornerX - sx * i; };

  // Phase 1: rows from the far one inwards; halves of the two posts beyond,
  // blended towards the block's edge column.
  for (int e = 0; e < 3; ++e) {
    const int y = farY - sy * e;
    for (int i = e; i <= 2; ++i) {
      const int x = xAt(i);
      const int h = (U(g[x + sx][y + sy]) + U(g[x][y + sy])) / 2;
      const int16_t c = Wrap16(h - g[edgeX][y]);
      g[x][y] = Wrap16(h - RoundQuarter(i * c));
    }
  }
  // Phase 2: the remaining lower triangle; quarters of four neighbours,
  // blended towards the block's edge row.
  for (int e = 0; e < 2; ++e) {
    const int y = farY - sy * (e + 1);
    for (int i = 0; i <= e; ++i) {
      const int x = xAt(i);
      const int q = (U(g[x - 1][y + sy]) + U(g[x][y + sy]) + U(g[x + 1][y + sy]) + U(g[x + sx][y])) / 4;
      const int16_t ref = sy < 0 ? g[cornerX][b.y0] : g[x][b.y3];
      const int16_t c = Wrap16(q - ref);
      g[x][y] = Wrap16(q - RoundQuarter(e * c));
    }
  }
}

}  // namespace tessaret
