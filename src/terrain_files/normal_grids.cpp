#include "terrain_files/normal_grids.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "integration/vertex_normals.h"

namespace tessaret {

namespace {

// Runs fn(begin, end) over [0, count) in contiguous slices on all cores.
template <class Fn>
void ForSlices(int count, Fn fn) {
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 64);
  const int slices = std::min(threads, std::max(1, count / 16));
  if (slices <= 1) return fn(0, count);
  std::vector<std::jthread> pool;
  for (int k = 0; k < slices; ++k)
    pool.emplace_back([=] { fn(count * k / slices, count * (k + 1) / slices); });
}

}  // namespace

bool PostInGrid(const TSrtmGrid& g, int x, int y, int n) {
  if (!g.inside(x, y)) return false;
  if (x == 0 || y == 0 || x >= n - 1 || y >= n - 1) return true;
  return g.inside(x - 1, y) && g.inside(x + 1, y) && g.inside(x, y - 1) && g.inside(x, y + 1);
}

NormalGrids ComputeNormalGrids(const TSrtmGrid& g, int n) {
  NormalGrids out{TNormalGrid(n, n, 63), TNormalGrid(n, n, 0)};
  const bool whole = g.width() >= n && g.height() >= n;
  ForSlices(n, [&](int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
      uint8_t* az = out.azimuth[x];
      uint8_t* sl = out.slope[x];
      for (int y = 0; y < n; ++y) {
        if (!whole && !PostInGrid(g, x, y, n)) continue;
        const PostNormal p = ComputePostNormal(g, x, y, n);
        az[y] = p.azimuth;
        sl[y] = p.slope;
      }
    }
  });
  return out;
}

}  // namespace tessaret
