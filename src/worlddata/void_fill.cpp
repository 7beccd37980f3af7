#include "worlddata/void_fill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numbers.h"

namespace tessaret {

namespace {

constexpr int16_t kVoidSample = -32768;

// One level of the pyramid: values and whether each cell is held fixed.
struct Level {
  int w = 0, h = 0;
  std::vector<double> v;
  std::vector<uint8_t> known;
  double& at(int x, int y) { return v[std::size_t(y) * w + x]; }
  bool isKnown(int x, int y) const { return known[std::size_t(y) * w + x] != 0; }
};

Level Coarser(const Level& f) {
  Level c;
  c.w = (f.w + 1) / 2;
  c.h = (f.h + 1) / 2;
  c.v.assign(std::size_t(c.w) * c.h, 0.0);
  c.known.assign(c.v.size(), 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      double sum = 0;
      int n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int fx = 2 * x + dx, fy = 2 * y + dy;
          if (fx < f.w && fy < f.h && f.isKnown(fx, fy)) {
            sum += f.v[std::size_t(fy) * f.w + fx];
            ++n;
          }
        }
      if (n) {
        c.v[std::size_t(y) * c.w + x] = sum / n;
        c.known[std::size_t(y) * c.w + x] = 1;
      }
    }
  return c;
}

// Unknown cells of `f` from the (filled) coarser level, bilinearly.
void Prolong(Level& f, const Level& c) {
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      if (f.isKnown(x, y)) continue;
      const double cx = std::clamp((x - 0.5) / 2.0, 0.0, double(c.w - 1));
      const double cy = std::clamp((y - 0.5) / 2.0, 0.0, double(c.h - 1));
      const int x0 = int(cx), y0 = int(cy);
      const int x1 = std::min(x0 + 1, c.w - 1), y1 = std::min(y0 + 1, c.h - 1);
      const double tx = cx - x0, ty = cy - y0;
      const auto cv = [&](int a, int b) { return c.v[std::size_t(b) * c.w + a]; };
      f.at(x, y) = (cv(x0, y0) * (1 - tx) + cv(x1, y0) * tx) * (1 - ty) + (cv(x0, y1) * (1 - tx) + cv(x1, y1) * tx) * ty;
    }
}

// Over-relaxed Gauss-Seidel sweeps over the unknown cells until the largest
// change is below `tolerance` or `sweeps` have run.
void Relax(Level& l, int sweeps, double tolerance) {
  std::vector<int> unknown;
  for (int k = 0; k < l.w * l.h; ++k)
    if (!l.known[k]) unknown.push_back(k);
  if (unknown.empty()) return;
  const double omega = 1.8;
  for (int s = 0; s < sweeps; ++s) {
    double largest = 0;
    for (int k : unknown) {
      const int x = k % l.w, y = k / l.w;
      double sum = 0;
      int n = 0;
      if (x > 0) sum += l.v[k - 1], ++n;
      if (x + 1 < l.w) sum += l.v[k + 1], ++n;
      if (y > 0) sum += l.v[k - l.w], ++n;
      if (y + 1 < l.h) sum += l.v[k + l.w], ++n;
      if (!n) continue;
      const double change = omega * (sum / n - l.v[k]);
      l.v[k] += change;
      largest = std::max(largest, std::fabs(change));
    }
    if (largest < tolerance) break;
  }
}

}  // namespace

VoidFillResult FillVoids(TSrtmGrid& grid) {
  VoidFillResult result;
  Level base;
  base.w = grid.width();
  base.h = grid.height();
  base.v.assign(std::size_t(base.w) * base.h, 0.0);
  base.known.assign(base.v.size(), 0);
  bool anyKnown = false;
  for (int x = 0; x < base.w; ++x)
    for (int y = 0; y < base.h; ++y) {
      const int16_t s = grid[x][y];
      if (s == kVoidSample) {
        ++result.voids;
        continue;
      }
      base.at(x, y) = s;
      base.known[std::size_t(y) * base.w + x] = 1;
      anyKnown = true;
    }
  if (result.voids == 0 || !anyKnown) return result;

  std::vector<Level> pyramid{std::move(base)};
  while ((pyramid.back().w > 1 || pyramid.back().h > 1) &&
         std::find(pyramid.back().known.begin(), pyramid.back().known.end(), 0) != pyramid.back().known.end())
    pyramid.push_back(Coarser(pyramid.back()));
  for (std::size_t l = pyramid.size() - 1; l-- > 0;) {
    Prolong(pyramid[l], pyramid[l + 1]);
    Relax(pyramid[l], l == 0 ? 2000 : 200, l == 0 ? 0.005 : 0.01);
  }
  Level& top = pyramid[0];
  for (int x = 0; x < top.w; ++x)
    for (int y = 0; y < top.h; ++y)
      if (!top.isKnown(x, y)) {
        grid[x][y] = static_cast<int16_t>(std::clamp<int64_t>(Round(top.at(x, y)), -32767, 32767));
        ++result.filled;
      }
  return result;
}

}  // namespace tessaret
