/*
 * Turns an elevation grid into two byte grids holding the direction and tilt of the surface normal
 * at each post. ComputeNormalGrids sizes the outputs and splits the columns among threads; every
 * post then passes through ComputePostNormal, whose height differences NormalFromDifferences
 * reduces to two quantised angles. Workers only read the elevations and write separate columns, so
 * they need no lock.
 */
#include "integration/vertex_normals.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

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
  if (std::fabs(a) < 1e-6)
    phi = b >= 0 ? kHalfPi : -kHalfPi;
  else
    phi = std::atan2(b, a);
  if (phi < 0) phi += kTwoPi;
  // Maps a tilt of 0 to 90 degrees onto 0 to 63: 45 degrees gives 31.995, stored as 31.
  double q = theta * 63.99 / kHalfPi;
  if (q < 0) q = 0;
  PostNormal out;
  // 255.99 keeps a full turn below 256, so the byte cannot wrap to 0; three quarters of a turn is
  // stored as 191.
  out.azimuth = static_cast<uint8_t>(static_cast<int64_t>(std::floor(phi * 255.99 / kTwoPi)));
  out.slope = static_cast<uint8_t>(static_cast<int64_t>(std::floor(q)));
  return out;
}

PostNormal NormalFromNeighbours(int north, int south, int west, int east, int x, int y, int n) {
  if (!IsInteriorPost(x, y, n)) return NormalFromDifferences(0, 0, n);
  return NormalFromDifferences(static_cast<double>(north) - south, static_cast<double>(west) - east, n);
}

PostNormal ComputePostNormal(const TSrtmGrid& g, int x, int y, int n) {
  // Tested before the heights are fetched, since a border post has neighbours outside the grid.
  if (!IsInteriorPost(x, y, n)) return NormalFromDifferences(0, 0, n);
  return NormalFromNeighbours(g[x][y + 1], g[x][y - 1], g[x - 1][y], g[x + 1][y], x, y, n);
}

namespace {

void NormalColumns(const TSrtmGrid& g, int n, int x0, int x1, TNormalGrid& azimuth, TNormalGrid& slope) {
  for (int x = x0; x < x1; ++x) {
    uint8_t* az = azimuth[x];
    uint8_t* sl = slope[x];
    for (int y = 0; y < n; ++y) {
      const PostNormal p = ComputePostNormal(g, x, y, n);
      az[y] = p.azimuth;
      sl[y] = p.slope;
    }
  }
}

}  // namespace

void ComputeNormalGrids(const TSrtmGrid& g, int n, TNormalGrid& azimuth, TNormalGrid& slope, int threads) {
  if (n < 0 || g.width() < n || g.height() < n)
    throw std::invalid_argument("normals of " + std::to_string(n) + " x " + std::to_string(n) + " posts need a grid that large, not " +
                                std::to_string(g.width()) + " x " + std::to_string(g.height()));
  azimuth.resize(n, n);
  slope.resize(n, n);
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::clamp(threads, 1, std::max(1, n));
  if (threads == 1) return NormalColumns(g, n, 0, n, azimuth, slope);
  // Contiguous column ranges: each thread writes only its own columns.
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    // Ranges meet without gaps even when n does not divide evenly: 10 columns on 4 threads start
    // at 0, 2, 5 and 7.
    const int x0 = static_cast<int>(static_cast<int64_t>(n) * t / threads);
    const int x1 = static_cast<int>(static_cast<int64_t>(n) * (t + 1) / threads);
    // The jthreads join when workers goes out of scope, so both grids are complete on return.
    workers.emplace_back([&, x0, x1] { NormalColumns(g, n, x0, x1, azimuth, slope); });
  }
}

}  // namespace tessaret
