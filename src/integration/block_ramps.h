// Ramps that join a levelled rectangle of level-0 posts to the terrain
// around it: straight edge ramps four posts wide on each side, and the
// triangular fills of the four 3 x 3 corners between them.
//
// Used by the terrain repair (a 4 x 4 repair block) and by the objective
// passes (an objective's footprint); each adds its own finishing of the ramp
// posts and its own log lines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/grids.h"

namespace tessaret {

// An inclusive rectangle x0 … x3 by y0 … y3 of level-0 posts.
struct PostBlock {
  int x0 = 0, y0 = 0, x3 = 0, y3 = 0;
};

// The four sides, in the order in which both users ramp them.
enum class BlockSide { YMinus, YPlus, XMinus, XPlus };
inline constexpr std::array<BlockSide, 4> kBlockSides = {BlockSide::YMinus, BlockSide::YPlus, BlockSide::XMinus,
                                                         BlockSide::XPlus};

// The four corners, in the order in which both users fill them.
enum class BlockCorner { XMinusYMinus, XPlusYMinus, XPlusYPlus, XMinusYPlus };
inline constexpr std::array<BlockCorner, 4> kBlockCorners = {BlockCorner::XMinusYMinus, BlockCorner::XPlusYMinus,
                                                             BlockCorner::XPlusYPlus, BlockCorner::XMinusYPlus};

inline constexpr int kRampWidth = 4;

// True when every post that the ramps and fills read or write lies in an
// n x n grid: x0 <= x3, y0 <= y3, x0 - 4 >= 0, y0 - 4 >= 0, x3 + 4 < n,
// y3 + 4 < n.
bool RampsFit(const PostBlock& block, int n);

// One ramp post as it was written: where, the value (16-bit), and the
// difference f between the edge post and the post four steps out.
struct RampPost {
  int x, y;
  int16_t value;
  int16_t difference;
};

// Replaces the three posts beyond the block edge on `side` by a straight line
// from the edge post to the post four steps out: for each post along the edge
// (x0 … x3 or y0 … y3), for e = 1, 2, 3, value = round(edge - e/4 * f), with
// f and the value as 16-bit signed numbers. Returns the posts in the order
// written, in `out` (reused between calls). The caller must have checked
// RampsFit.
const std::vector<RampPost>& RampBlockSide(TSrtmGrid& g, const PostBlock& block, BlockSide side,
                                           std::vector<RampPost>& out);

// Fills the 3 x 3 corner beyond the block's `corner` in two phases: three
// rows of halves of two outer neighbours blended towards the block's edge
// column, then two rows of quarters of four neighbours blended towards the
// block's edge row. Neighbours are read as unsigned 16-bit values. The caller
// must have checked RampsFit.
void FillBlockCorner(TSrtmGrid& g, const PostBlock& block, BlockCorner corner);

}  // namespace tessaret
