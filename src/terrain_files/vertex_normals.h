// Vertex normals of level posts, packed into an azimuth and a slope byte.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/grids.h"

namespace tessaret {

struct PostNormal {
  uint8_t azimuth = 63;  // 0 … 255, a full turn in 256 steps
  uint8_t slope = 0;     // 0 … 63, a quarter turn in 64 steps
  bool operator==(const PostNormal&) const = default;
};

// Vertical scale constant c(N) = 10 * 365221.8846 / N.
inline double NormalVerticalScale(int n) { return 10.0 * 365221.8846 / n; }

// Posts off the border of a grid of N posts per side; only these have a slope.
inline bool IsInteriorPost(int x, int y, int n) { return x > 0 && x < n - 1 && y > 0 && y < n - 1; }

// Normal bytes of post [x][y] of the square grid g (N posts per side), from
// its four direct neighbours; border posts count as level. The grid may be
// smaller than N x N as long as it holds those neighbours.
PostNormal ComputePostNormal(const TSrtmGrid& g, int x, int y, int n);

// The same from the two differences a = G[x][y+1] - G[x][y-1] and
// b = G[x-1][y] - G[x+1][y].
PostNormal NormalFromDifferences(double a, double b, int n);

// The same from the four neighbour elevations of post (x, y): north =
// G[x][y+1], south = G[x][y-1], west = G[x-1][y], east = G[x+1][y].
PostNormal NormalFromNeighbours(int north, int south, int west, int east, int x, int y, int n);

// ComputePostNormal for many posts of one level: the normal depends only on
// the two differences a and b and on N, and most differences of a level are
// small and come again and again, so the normals of |a|, |b| <= kReach are
// kept in a table as they are first asked for, and the others are computed.
// Several threads may ask at once: an entry is one atomic value, and two
// threads that fill it at the same moment fill it alike. Levels below
// kWorthFrom posts compute everything. Gives the bytes of
// NormalFromDifferences for every a and b.
class NormalLookup {
 public:
  static constexpr int kReach = 255;
  static constexpr long long kWorthFrom = 1LL << 20;  // about four times the table

  explicit NormalLookup(int n);
  PostNormal operator()(int a, int b) const {
    if (!inTable(a, b)) return NormalFromDifferences(a, b, n_);
    std::atomic<uint16_t>& entry = table_[index(a, b)];
    const uint16_t kept = entry.load(std::memory_order_relaxed);
    if (kept != 0) return PostNormal{uint8_t(kept >> 8), uint8_t(kept & kSlopeBits)};
    const PostNormal p = NormalFromDifferences(a, b, n_);
    entry.store(uint16_t(p.azimuth << 8 | kKept | p.slope), std::memory_order_relaxed);
    return p;
  }
  // Asks the processor to fetch the entry of (a, b) ahead of its use: a
  // block of posts whose entries are all asked for first waits for their
  // cache misses together rather than one after another.
  void prefetch(int a, int b) const {
    if (inTable(a, b)) __builtin_prefetch(&table_[index(a, b)]);
  }

 private:
  static constexpr int kSide = 2 * kReach + 1;
  bool inTable(int a, int b) const {
    return !table_.empty() && a >= -kReach && a <= kReach && b >= -kReach && b <= kReach;
  }
  static std::size_t index(int a, int b) { return std::size_t(a + kReach) * kSide + std::size_t(b + kReach); }
  // An entry: azimuth byte, then kKept and the slope (0 … 63); 0 while not yet known.
  static constexpr uint16_t kKept = 0x40, kSlopeBits = 0x3F;
  int n_;
  mutable std::vector<std::atomic<uint16_t>> table_;
};

// Normal bytes of every post of the N x N grid g into `azimuth` and `slope`
// (resized to N x N, grid order). Spreads the columns over `threads` threads
// (0: every core); the bytes are the same for any thread count.
// std::invalid_argument when g holds fewer than N x N posts.
void ComputeNormalGrids(const TSrtmGrid& g, int n, TNormalGrid& azimuth, TNormalGrid& slope, int threads = 0);

}  // namespace tessaret
