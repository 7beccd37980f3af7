#include "srtm/area_void_fill.h"

#include <optional>
#include <vector>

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

std::optional<int32_t> MeanOf(std::optional<int32_t> before, std::optional<int32_t> after) {
  if (before && after) return (*before + *after) / 2;
  return before ? before : after;
}

}  // namespace

void FillAreaVoidsByScanning(TSrtmGrid& g) {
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

// The same visiting order and the same values as FillAreaVoidsByScanning,
// with every search answered in constant time (amortised):
// - above in the column and west in the row lie posts already visited:
//   the last non-void value seen along each is kept;
// - below in the column and east in the row lie posts not yet visited,
//   still as they were: the next non-void post is found by one pass up each
//   column and by a pointer per row that only moves east.
void FillAreaVoids(TSrtmGrid& g) {
  const int w = g.width(), h = g.height();
  std::vector<std::optional<int16_t>> lastWest(h);
  std::vector<int> nextEast(h, -1);  // column of the next non-void post east, w for none; stale when <= x
  std::vector<int> nextBelow(h);
  for (int x = 0; x < w; ++x) {
    int16_t* column = g[x];
    for (int y = h - 1, next = h; y >= 0; --y) {
      nextBelow[y] = next;
      if (column[y] != kVoid) next = y;
    }
    std::optional<int16_t> lastAbove;
    for (int y = 0; y < h; ++y) {
      if (column[y] == kVoid) {
        const std::optional<int32_t> below =
            nextBelow[y] < h ? std::optional<int32_t>(column[nextBelow[y]]) : std::nullopt;
        auto v = MeanOf(lastAbove, below);
        if (!v || *v == 0) {
          int& e = nextEast[y];
          if (e <= x) {
            e = x + 1;
            while (e < w && g[e][y] == kVoid) ++e;
          }
          const std::optional<int32_t> east = e < w ? std::optional<int32_t>(g[e][y]) : std::nullopt;
          const auto row = MeanOf(lastWest[y], east);
          if (row) v = row;
        }
        if (v) column[y] = static_cast<int16_t>(*v);
      }
      if (column[y] != kVoid) {
        lastAbove = column[y];
        lastWest[y] = column[y];
      }
    }
  }
}

}  // namespace tessaret
