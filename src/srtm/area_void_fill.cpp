#include "srtm/area_void_fill.h"

#include <optional>

#include "srtm/srtm3_file.h"

namespace tessaret {

namespace {

// The mean of the nearest non-void values on both sides of `at` along a
// line of `length` posts, or the one that exists.
template <class Get>
std::optional<int32_t> LineMean(int at, int length, Get get) {
  std::optional<int32_t> before, after;
  for (int k = at - 1; k >= 0 && !before; --k)
    if (get(k) != kVoid) before = get(k);
  for (int k = at + 1; k < length && !after; ++k)
    if (get(k) != kVoid) after = get(k);
  if (before && after) return (*before + *after) / 2;
  return before ? before : after;
}

}  // namespace

void FillAreaVoids(TSrtmGrid& g) {
  for (int x = 0; x < g.width(); ++x)
    for (int y = 0; y < g.height(); ++y) {
      if (g[x][y] != kVoid) continue;
      auto v = LineMean(y, g.height(), [&](int k) { return g[x][k]; });
      if (!v || *v == 0) {
        const auto row = LineMean(x, g.width(), [&](int k) { return g[k][y]; });
        if (row) v = row;
      }
      if (v) g[x][y] = static_cast<int16_t>(*v);
    }
}

}  // namespace tessaret
