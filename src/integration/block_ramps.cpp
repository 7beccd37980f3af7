#include "integration/block_ramps.h"

#include "core/numbers.h"

namespace tessaret {

bool RampsFit(const PostBlock& b, int n) {
  return b.x0 - kRampWidth >= 0 && b.y0 - kRampWidth >= 0 && b.x3 + kRampWidth < n && b.y3 + kRampWidth < n;
}

namespace {

// The value e quarters of the way from `edge` towards the post four steps out.
int16_t RampValue(int16_t edge, int16_t difference, int e) {
  return Wrap16(Round(static_cast<double>(edge) - e / 4.0 * difference));
}

uint16_t U(int16_t v) { return static_cast<uint16_t>(v); }

}  // namespace

std::vector<RampPost> RampBlockSide(TSrtmGrid& g, const PostBlock& b, BlockSide side) {
  std::vector<RampPost> out;
  out.reserve(3 * 4);
  // Walk along the edge; `step` points away from the block.
  const bool alongX = side == BlockSide::YMinus || side == BlockSide::YPlus;
  const int first = alongX ? b.x0 : b.y0;
  const int last = alongX ? b.x3 : b.y3;
  const int step = (side == BlockSide::YMinus || side == BlockSide::XMinus) ? -1 : 1;
  const int edgeLine = side == BlockSide::YMinus ? b.y0 : side == BlockSide::YPlus ? b.y3
                       : side == BlockSide::XMinus ? b.x0 : b.x3;
  for (int p = first; p <= last; ++p) {
    auto post = [&](int k) -> int16_t& {
      return alongX ? g[p][edgeLine + step * k] : g[edgeLine + step * k][p];
    };
    const int16_t edge = post(0);
    const int16_t f = Wrap16(static_cast<int>(edge) - post(kRampWidth));
    for (int e = 1; e < kRampWidth; ++e) {
      const int16_t v = RampValue(edge, f, e);
      post(e) = v;
      const int line = edgeLine + step * e;
      out.push_back(alongX ? RampPost{p, line, v, f} : RampPost{line, p, v, f});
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
      g[x][y] = Wrap16(h - Round(i / 4.0 * c));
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
      g[x][y] = Wrap16(q - Round(e / 4.0 * c));
    }
  }
}

}  // namespace tessaret
