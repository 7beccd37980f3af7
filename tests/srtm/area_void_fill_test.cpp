#include "srtm/area_void_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "srtm/srtm3_file.h"

namespace tessaret {
namespace {

// A small deterministic generator, so that a failing grid can be rebuilt.
struct Lcg {
  uint32_t s;
  uint32_t next(uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return static_cast<uint32_t>((uint64_t(s >> 8) * n) >> 24);
  }
};

// Grids of void blobs, void lines and zeros (a column mean of 0 turns to
// the row) of every shape from one post up.
TSrtmGrid VoidyGrid(uint32_t seed, int w, int h) {
  Lcg r{seed};
  TSrtmGrid g(w, h, 0);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) g[x][y] = static_cast<int16_t>(int(r.next(7)) - 3);  // -3 .. 3, zeros among them
  const int blobs = int(r.next(5));
  for (int b = 0; b < blobs; ++b) {
    const int x0 = int(r.next(w)), y0 = int(r.next(h)), bw = 1 + int(r.next(w)), bh = 1 + int(r.next(h));
    for (int x = x0; x < std::min(w, x0 + bw); ++x)
      for (int y = y0; y < std::min(h, y0 + bh); ++y) g[x][y] = kVoid;
  }
  if (r.next(3) == 0) std::fill_n(g[int(r.next(w))], h, kVoid);  // a whole column
  if (r.next(3) == 0) {
    const int y = int(r.next(h));
    for (int x = 0; x < w; ++x) g[x][y] = kVoid;  // a whole row
  }
  if (r.next(8) == 0)
    for (int16_t& v : g.values()) v = kVoid;  // nothing to fill from
  for (int k = int(r.next(w * h / 2 + 1)); k > 0; --k) g[int(r.next(w))][int(r.next(h))] = kVoid;
  return g;
}

TEST(FillAreaVoids, SameAsTheSearchFromEveryVoid) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    Lcg size{seed * 7919u};
    const int w = 1 + int(size.next(14)), h = 1 + int(size.next(14));
    TSrtmGrid fast = VoidyGrid(seed, w, h);
    TSrtmGrid slow = fast;
    FillAreaVoids(fast);
    FillAreaVoidsByScanning(slow);
    ASSERT_TRUE(fast == slow) << "seed " << seed << ", " << w << " x " << h;
  }
}

}  // namespace
}  // namespace tessaret
