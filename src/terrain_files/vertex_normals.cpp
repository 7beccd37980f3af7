/*
 * Packs the tilt and direction of the ground at a post into two bytes. NormalFromDifferences does
 * the arithmetic for the whole file: ComputePostNormal reaches it through NormalFromNeighbours,
 * and ComputeNormalGrids through one NormalLookup that its threads share.
 */
#include "terrain_files/vertex_normals.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/parallel.h"

namespace tessaret {

PostNormal NormalFromDifferences(double a, double b, int n) {
  constexpr double kHalfPi = 1.5707963267948966;
  constexpr double kTwoPi = 6.283185307179586;
  // A level neighbourhood (sea, flats, every border post) always ends in the
  // same bytes: tilt 0 and direction a quarter turn.
  if (a == 0 && b == 0) return PostNormal{};
  double c = NormalVerticalScale(n);
  const double s = 1.0 / std::sqrt(a * a + b * b + c * c);
  a *= s;
  b *= s;
  c *= s;
  const double theta = std::atan2(std::sqrt(a * a + b * b), c);
  double phi;
  // a is already scaled as part of a unit vector; when it is this small the direction is taken as
  // a quarter turn or, for negative b, three quarters (bytes 63 and 191).
  if (std::fabs(a) < 1e-6)
    phi = b >= 0 ? kHalfPi : -kHalfPi;
  else
    phi = std::atan2(b, a);
  if (phi < 0) phi += kTwoPi;
  // theta is at most a quarter turn, so the byte is at most 63 and fits the six slope bits of
  // NormalLookup. A tilt of 45 degrees gives 31.995, stored as 31.
  double q = theta * 63.99 / kHalfPi;
  if (q < 0) q = 0;
  PostNormal out;
  out.azimuth = static_cast<uint8_t>(static_cast<int64_t>(std::floor(phi * 255.99 / kTwoPi)));
  out.slope = static_cast<uint8_t>(static_cast<int64_t>(std::floor(q)));
  return out;
}

PostNormal NormalFromNeighbours(int north, int south, int west, int east, int x, int y, int n) {
  if (!IsInteriorPost(x, y, n)) return NormalFromDifferences(0, 0, n);
  return NormalFromDifferences(static_cast<double>(north) - south, static_cast<double>(west) - east, n);
}

PostNormal ComputePostNormal(const TSrtmGrid& g, int x, int y, int n) {
  // Tested before the reads, since a border post lacks at least one of the four neighbours.
  if (!IsInteriorPost(x, y, n)) return NormalFromDifferences(0, 0, n);
  return NormalFromNeighbours(g[x][y + 1], g[x][y - 1], g[x - 1][y], g[x + 1][y], x, y, n);
}

NormalLookup::NormalLookup(int n) : n_(n) {
  // 1024 x 1024 posts are just enough for the table of 511 x 511 entries. They start as 0, the
  // mark for not yet known; without a table inTable() is false.
  if (static_cast<long long>(n) * n >= kWorthFrom) table_ = std::vector<std::atomic<uint16_t>>(std::size_t(kSide) * kSide);
}

void ComputeNormalGrids(const TSrtmGrid& g, int n, TNormalGrid& azimuth, TNormalGrid& slope, int threads) {
  if (n < 0 || g.width() < n || g.height() < n)
    throw std::invalid_argument("normals of " + std::to_string(n) + " x " + std::to_string(n) + " posts need a grid that large, not " +
                                std::to_string(g.width()) + " x " + std::to_string(g.height()));
  azimuth.resize(n, n);
  slope.resize(n, n);
  const NormalLookup normal(n);
  // Contiguous column ranges: each thread writes only its own columns.
  ForSlices(n, WorkerThreads(threads, n, 64), [&](long long x0, long long x1) {
    for (int x = int(x0); x < x1; ++x) {
      uint8_t* az = azimuth[x];
      uint8_t* sl = slope[x];
      for (int y = 0; y < n; ++y) {
        // a = G[x][y + 1] - G[x][y - 1], b = G[x - 1][y] - G[x + 1][y]; border posts are level.
        const PostNormal p = IsInteriorPost(x, y, n) ? normal(int(g[x][y + 1]) - g[x][y - 1], int(g[x - 1][y]) - g[x + 1][y])
                                                     : PostNormal{};
        az[y] = p.azimuth;
        sl[y] = p.slope;
      }
    }
  });
}

}  // namespace tessaret
