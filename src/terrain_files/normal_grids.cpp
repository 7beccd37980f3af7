#include "terrain_files/normal_grids.h"

#include <algorithm>
#include <optional>
#include <utility>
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
  for (int k = 0; k < slices; ++k) pool.emplace_back([=] { fn(count * k / slices, count * (k + 1) / slices); });
}

// The normal of a post depends only on its two integer differences a and b
// and on n. Most differences of a level are small, so their normals are
// worked out once, in a table, and looked up.
class NormalTable {
 public:
  static constexpr int kReach = 255;  // |a|, |b| up to this are in the table
  static constexpr int kSide = 2 * kReach + 1;
  // Worth its set-up from this many posts on.
  static constexpr long long kWorthFrom = 4LL * kSide * kSide;

  explicit NormalTable(int n) : n_(n), table_(std::size_t(kSide) * kSide) {
    ForSlices(kSide, [&](int a0, int a1) {
      for (int a = a0; a < a1; ++a)
        for (int b = 0; b < kSide; ++b) table_[std::size_t(a) * kSide + b] = NormalFromDifferences(a - kReach, b - kReach, n_);
    });
  }
  PostNormal operator()(int a, int b) const {
    if (a < -kReach || a > kReach || b < -kReach || b > kReach) return NormalFromDifferences(a, b, n_);
    return table_[std::size_t(a + kReach) * kSide + std::size_t(b + kReach)];
  }

 private:
  int n_;
  std::vector<PostNormal> table_;
};

// Normals of every post [i][k] of an n x n grid from `differences(i, k)`,
// the pair (a, b) of an interior post; border posts count as level.
template <class Differences>
NormalGrids FillNormals(int n, Differences differences) {
  NormalGrids out{TNormalGrid(n, n, 63), TNormalGrid(n, n, 0)};
  std::optional<NormalTable> table;
  if (static_cast<long long>(n) * n >= NormalTable::kWorthFrom) table.emplace(n);
  ForSlices(n, [&](int i0, int i1) {
    for (int i = i0; i < i1; ++i) {
      uint8_t* az = out.azimuth[i];
      uint8_t* sl = out.slope[i];
      for (int k = 0; k < n; ++k) {
        const bool interior = i > 0 && i < n - 1 && k > 0 && k < n - 1;
        const auto [a, b] = interior ? differences(i, k) : std::pair<int, int>(0, 0);
        const PostNormal p = table ? (*table)(a, b) : NormalFromDifferences(a, b, n);
        az[k] = p.azimuth;
        sl[k] = p.slope;
      }
    }
  });
  return out;
}

}  // namespace

bool PostInGrid(const TSrtmGrid& g, int x, int y, int n) {
  if (!g.inside(x, y)) return false;
  if (x == 0 || y == 0 || x >= n - 1 || y >= n - 1) return true;
  return g.inside(x - 1, y) && g.inside(x + 1, y) && g.inside(x, y - 1) && g.inside(x, y + 1);
}

NormalGrids ComputeNormalGrids(const TSrtmGrid& g, int n) {
  if (g.width() < n || g.height() < n) {  // a grid that lacks posts: only those it holds
    NormalGrids out{TNormalGrid(n, n, 63), TNormalGrid(n, n, 0)};
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y)
        if (PostInGrid(g, x, y, n)) {
          const PostNormal p = ComputePostNormal(g, x, y, n);
          out.azimuth[x][y] = p.azimuth;
          out.slope[x][y] = p.slope;
        }
    return out;
  }
  // a = G[x][y + 1] - G[x][y - 1], b = G[x - 1][y] - G[x + 1][y], as ComputePostNormal takes them.
  return FillNormals(n, [&](int x, int y) {
    return std::pair<int, int>(int(g[x][y + 1]) - g[x][y - 1], int(g[x - 1][y]) - g[x + 1][y]);
  });
}

NormalGrids ComputeNormalGridsInFileOrder(const TSrtmGrid& f, int n) {
  // Grid post [x][y] is F[n - 1 - y][x]: y + 1 is the row above, x + 1 the next column.
  return FillNormals(n, [&](int r, int c) {
    return std::pair<int, int>(int(f[r - 1][c]) - f[r + 1][c], int(f[r][c - 1]) - f[r][c + 1]);
  });
}

}  // namespace tessaret
