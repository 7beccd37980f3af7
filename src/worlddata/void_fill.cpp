#include "worlddata/void_fill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/numbers.h"

namespace tessaret {

namespace {

constexpr int16_t kVoidSample = -32768;

// Known samples behind a hole's edge over which the slope there is taken:
// enough to smooth out the one-metre steps of the samples, few enough to
// stay local.
constexpr int kSlopeSpan = 8;

// Distance, in samples, from a hole's edge at which the slope found there has
// faded halfway to the straight line across the hole. Keeps long lines over
// rough terrain from bulging far beyond both sides; a plane stays exact.
constexpr double kTrendReach = 100;

// How far a curve may pass beyond its two sides, as a share of the height
// between them: a slope that does not hold across the hole cannot raise a
// peak or dig a pit there; a plane stays exact.
constexpr double kOvershoot = 0.25;

// Distance, in samples, at which a one-sided trend has tapered to half.
constexpr double kOneSidedTaper = 30;

struct Step {
  int dx, dy;
};

// One step along each of the eight lines. The grid is stored x-major, so for
// each of these the sample one step back comes first in storage order.
constexpr Step kLines[8] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}, {1, 2}, {2, 1}, {1, -2}, {2, -1}};

// The values being filled, x-major like TSrtmGrid, and which are known.
struct Field {
  int w = 0, h = 0;
  std::vector<double> v;
  std::vector<uint8_t> known;
  std::size_t index(int x, int y) const { return std::size_t(x) * h + y; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  bool isKnown(int x, int y) const { return inside(x, y) && known[index(x, y)] != 0; }
};

// What a scan along a line found behind one void: the nearest known sample,
// how many steps back it lies (0: none, the line leaves the grid first) and
// the terrain's slope there, per step in the scan's direction.
struct Edge {
  double value = 0, slope = 0;
  int steps = 0;
};

// Scans the voids (in storage order, `rank` giving each void's place in
// `voids`) along `s`, or against it in reverse order: the sample one step
// back is then either known or a void already scanned.
std::vector<Edge> Scan(const Field& f, const std::vector<std::size_t>& voids, const std::vector<int>& rank, Step s,
                       bool forward) {
  const int dx = forward ? s.dx : -s.dx, dy = forward ? s.dy : -s.dy;
  std::vector<Edge> edges(voids.size());
  for (std::size_t n = 0; n < voids.size(); ++n) {
    const std::size_t i = forward ? n : voids.size() - 1 - n;
    const int bx = int(voids[i] / f.h) - dx, by = int(voids[i] % f.h) - dy;
    if (!f.inside(bx, by)) continue;
    const std::size_t b = f.index(bx, by);
    if (!f.known[b]) {
      const Edge& behind = edges[rank[b]];
      if (behind.steps) edges[i] = {behind.value, behind.slope, behind.steps + 1};
      continue;
    }
    int span = 0;
    while (span < kSlopeSpan && f.isKnown(bx - (span + 1) * dx, by - (span + 1) * dy)) ++span;
    const double slope = span ? (f.v[b] - f.v[f.index(bx - span * dx, by - span * dy)]) / span : 0;
    edges[i] = {f.v[b], slope, 1};
  }
  return edges;
}

// Adds one line's estimate for a void, `a` found behind it along the line and
// `b` against it, steps of length `len`.
void AddLine(const Edge& a, const Edge& b, double len, double& weights, double& sum) {
  if (a.steps && b.steps) {
    // Cubic Hermite curve from a (position 0) to b (position g), slopes per
    // step along the line, each faded toward the chord with distance from
    // its own side.
    const double g = a.steps + b.steps, u = a.steps / g, u2 = u * u, u3 = u2 * u;
    const double da = a.steps * len, db = b.steps * len;
    const double chord = (b.value - a.value) / g;
    const double slopeA = chord + (a.slope - chord) * kTrendReach / (kTrendReach + da);
    const double slopeB = chord + (-b.slope - chord) * kTrendReach / (kTrendReach + db);
    double value = (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * g * slopeA +
                         (3 * u2 - 2 * u3) * b.value + (u3 - u2) * g * slopeB;
    const double lo = std::min(a.value, b.value), hi = std::max(a.value, b.value);
    value = std::clamp(value, lo - kOvershoot * (hi - lo), hi + kOvershoot * (hi - lo));
    const double w = 1 / (da * da) + 1 / (db * db);
    weights += w;
    sum += w * value;
  } else if (a.steps || b.steps) {
    const Edge& e = a.steps ? a : b;
    const double d = e.steps * len;
    const double w = 1 / (d * d);
    weights += w;
    sum += w * (e.value + e.slope * e.steps * kOneSidedTaper / (kOneSidedTaper + d));
  }
}

// One pass over the voids left; fills each void that some line reaches and
// returns the voids still left.
std::vector<std::size_t> FillReached(Field& f, const std::vector<std::size_t>& voids, std::vector<int>& rank) {
  for (std::size_t i = 0; i < voids.size(); ++i) rank[voids[i]] = int(i);
  std::vector<double> weights(voids.size(), 0.0), sums(voids.size(), 0.0);
  for (const Step& s : kLines) {
    const std::vector<Edge> ahead = Scan(f, voids, rank, s, true);
    const std::vector<Edge> back = Scan(f, voids, rank, s, false);
    const double len = std::sqrt(double(s.dx * s.dx + s.dy * s.dy));
    for (std::size_t i = 0; i < voids.size(); ++i) AddLine(ahead[i], back[i], len, weights[i], sums[i]);
  }
  std::vector<std::size_t> left;
  for (std::size_t i = 0; i < voids.size(); ++i) {
    if (weights[i] > 0) {
      f.v[voids[i]] = sums[i] / weights[i];
      f.known[voids[i]] = 1;
    } else {
      left.push_back(voids[i]);
    }
  }
  return left;
}

}  // namespace

VoidFillResult FillVoids(TSrtmGrid& grid) {
  VoidFillResult result;
  // Most tiles hold no void: nothing to set up for them.
  bool anyVoid = false;
  for (int x = 0; x < grid.width() && !anyVoid; ++x)
    for (int y = 0; y < grid.height(); ++y)
      if (grid[x][y] == kVoidSample) {
        anyVoid = true;
        break;
      }
  if (!anyVoid) return result;
  Field f;
  f.w = grid.width();
  f.h = grid.height();
  f.v.assign(std::size_t(f.w) * f.h, 0.0);
  f.known.assign(f.v.size(), 0);
  std::vector<std::size_t> voids;
  for (int x = 0; x < f.w; ++x)
    for (int y = 0; y < f.h; ++y) {
      const int16_t s = grid[x][y];
      if (s == kVoidSample) {
        voids.push_back(f.index(x, y));
        continue;
      }
      f.v[f.index(x, y)] = s;
      f.known[f.index(x, y)] = 1;
    }
  result.voids = int64_t(voids.size());
  if (voids.empty() || voids.size() == f.v.size()) return result;

  // Every pass fills at least the voids next to a known sample, so this ends;
  // nearly always after the first.
  std::vector<int> rank(f.v.size(), 0);
  while (!voids.empty()) {
    std::vector<std::size_t> left = FillReached(f, voids, rank);
    if (left.size() == voids.size()) break;
    voids = std::move(left);
  }
  for (int x = 0; x < f.w; ++x)
    for (int y = 0; y < f.h; ++y)
      if (grid[x][y] == kVoidSample && f.known[f.index(x, y)]) {
        grid[x][y] = static_cast<int16_t>(std::clamp<int64_t>(Round(f.v[f.index(x, y)]), -32767, 32767));
        ++result.filled;
      }
  return result;
}

}  // namespace tessaret
