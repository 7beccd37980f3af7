#include "demo/demo_terrain.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace tessaret {

namespace {

// Only +, -, * and / on doubles below (no library transcendentals), so the
// terrain is bit-identical wherever it is made.

double Smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double SmoothStep(double lo, double hi, double v) {
  const double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Lattice value in [-1, 1].
double Lattice(uint32_t seed, uint32_t salt, int32_t ix, int32_t iy) {
  return DemoHash(seed, ix, iy, salt) * (2.0 / 4294967295.0) - 1.0;
}

double ValueNoise(uint32_t seed, uint32_t salt, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const double tx = Smooth(x - fx), ty = Smooth(y - fy);
  const double a = Lattice(seed, salt, ix, iy), b = Lattice(seed, salt, ix + 1, iy);
  const double c = Lattice(seed, salt, ix, iy + 1), d = Lattice(seed, salt, ix + 1, iy + 1);
  const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

// Fractal sum of `octaves` layers, about [-1, 1].
double Fbm(uint32_t seed, uint32_t salt, double u, double v, double baseFrequency, int octaves) {
  double sum = 0, amplitude = 0.5, frequency = baseFrequency, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * ValueNoise(seed, salt + 101u * o, u * frequency, v * frequency);
    norm += amplitude;
    amplitude *= 0.5;
    frequency *= 2;
  }
  return sum / norm;
}

// Octaves down to a wavelength of about four posts.
int DetailOctaves(int n) {
  int octaves = 1;
  for (double wavelength = n / 4.0; wavelength > 16 && octaves < 8; wavelength /= 2) ++octaves;
  return octaves;
}

struct Lake {
  double u, v, radius;
};

struct Sample {
  double metres;       // elevation, 0 at sea
  double land;         // distance inland, below 0 at sea
  double river;        // 0 on a river line
  bool lake;
};

class TerrainShape {
 public:
  TerrainShape(int n, uint32_t seed) : n_(n), seed_(seed), octaves_(DetailOctaves(n)) { placeLakes(); }

  // Where forests, farmland and the like lie, in patches.
  double cover(double x, double y) const { return Fbm(seed_, 9, x / n_, y / n_, 10, 3); }

  // A river crosses the square of side `side` posts at (x, y) when the
  // river field changes sign between its corners.
  bool riverCrosses(double x, double y, double side) const {
    double lo = 1, hi = -1;
    for (double dx : {0.0, side})
      for (double dy : {0.0, side}) {
        const double r = riverField((x + dx) / n_, (y + dy) / n_);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
      }
    return lo < 0 && hi > 0;
  }

  Sample at(double x, double y) const {
    const double u = x / n_, v = y / n_;
    Sample s = base(u, v);
    if (s.land <= 0.03) return s;
    for (std::size_t i = 0; i < lakes_.size(); ++i) {
      const Lake& lake = lakes_[i];
      const double du = u - lake.u, dv = v - lake.v;
      const double r = lake.radius * (1 + 0.6 * Fbm(seed_, 6, u, v, 40, 3));
      if (du * du + dv * dv < r * r) {
        s.metres = levels_[i];
        s.lake = true;
      }
    }
    return s;
  }

 private:
  // Elevation without lakes.
  Sample base(double u, double v) const {
    const double wu = u + 0.08 * Fbm(seed_, 5, u, v, 3, 3);
    // Open sea in the west with a ragged coast, bays and islands.
    const double land = 1.0 * (wu - 0.28) + 0.45 * Fbm(seed_, 1, u, v, 3, std::min(octaves_, 6)) +
                        0.06 * Fbm(seed_, 8, u, v, 24, std::max(1, octaves_ - 3));
    if (land <= 0) return {0, land, 1, false};
    double metres = 40 + 700 * land + 320 * Fbm(seed_, 2, u, v, 5, octaves_);
    // A mountain range along a bent line in the east.
    const double axis = wu - 0.72 - 0.08 * v + 0.1 * v * v;
    const double band = std::max(0.0, 1 - axis * axis / (0.17 * 0.17));
    const double ridge = 1 - std::fabs(Fbm(seed_, 3, u, v, 3, octaves_));
    metres += 2800 * band * band * ridge * ridge;
    metres *= SmoothStep(0, 0.05, land);  // the land rises gently from the sea
    // River valleys carved where a noise field crosses zero.
    const double river = std::fabs(riverField(u, v));
    if (land > 0.015) {
      const double floor = 8 + 0.2 * metres * SmoothStep(0.02, 0.5, land);
      metres = floor + (metres - floor) * SmoothStep(0.004, 0.09, river);
    }
    return {std::clamp(metres, 1.0, 4200.0), land, river, false};
  }

  // River lines lie where this field crosses zero.
  double riverField(double u, double v) const { return Fbm(seed_, 4, u, v, 2.2, 4); }

  // A lake's surface is flat, a little below the ground at its centre.

  void placeLakes() {
    const int count = std::max(2, n_ / 1024 * 3);
    for (int i = 0; i < count; ++i) {
      const double u = 0.4 + 0.25 * (DemoHash(seed_, i, 0, 11) / 4294967295.0);
      const double v = 0.1 + 0.8 * (DemoHash(seed_, i, 1, 11) / 4294967295.0);
      const double radius = (0.012 + 0.012 * (DemoHash(seed_, i, 2, 11) / 4294967295.0)) * (n_ >= 2048 ? 1 : 2);
      lakes_.push_back({u, v, radius});
      levels_.push_back(std::floor(std::max(5.0, base(u, v).metres - 15)));
    }
  }

  int n_;
  uint32_t seed_;
  int octaves_;
  std::vector<Lake> lakes_;
  std::vector<double> levels_;
};

// Runs body(x) for x = 0 … n - 1 on all cores; each x is written by one thread.
template <class F>
void ForColumns(int n, F body) {
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int x = t; x < n; x += threads) body(x);
    });
  for (auto& th : pool) th.join();
}

// The land tile of a 1 km post from its elevation, slope, river and cover.
DemoTile LandTile(const Sample& s, double slope, bool river, double cover) {
  if (s.lake) return DemoTile::Lake;
  if (river && s.land > 0.015) return DemoTile::River;
  if (s.metres > 2300) return DemoTile::Caps;
  if (s.metres > 1600) return DemoTile::ForestTop;
  if (slope > 220) return DemoTile::Canyon;
  if (s.metres > 900) return cover > 0.05 ? DemoTile::HighForest : DemoTile::Hill;
  if (s.land < 0.04 && s.metres < 60) return cover > 0 ? DemoTile::Swamp : DemoTile::Bogs;
  if (s.river < 0.04) return cover < -0.15 ? DemoTile::Paddy : DemoTile::Valley;
  if (cover > 0.12) return DemoTile::Forest;
  if (cover > 0.06) return DemoTile::Trees;
  if (cover < -0.45) return DemoTile::Arena;
  return DemoTile::Farm;
}

}  // namespace

uint32_t DemoHash(uint32_t seed, int32_t a, int32_t b, uint32_t salt) {
  uint32_t h = seed * 0x9E3779B1u + salt * 0x85EBCA77u + 0x165667B1u;
  h ^= static_cast<uint32_t>(a) * 0xC2B2AE3Du;
  h = ((h << 13) | (h >> 19)) * 5u + 0xE6546B64u;
  h ^= static_cast<uint32_t>(b) * 0x27D4EB2Fu;
  h = ((h << 17) | (h >> 15)) * 0x85EBCA6Bu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

DemoTerrain MakeDemoTerrain(int n, uint32_t seed) {
  DemoTerrain t;
  t.n = n;
  const TerrainShape shape(n, seed);
  t.metres.resize(n, n);
  ForColumns(n, [&](int x) {
    int16_t* column = t.metres[x];
    for (int y = 0; y < n; ++y) column[y] = static_cast<int16_t>(std::lround(shape.at(x, y).metres));
  });

  // One tile per 1 km post, from the 4 x 4 posts under it.
  const int n2 = n / 4;
  t.tiles.resize(n2, n2, DemoTile::Farm);
  ForColumns(n2, [&](int a) {
    for (int b = 0; b < n2; ++b) {
      int sea = 0, lo = 32767, hi = -32768;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          const int16_t e = t.metres[4 * a + i][4 * b + j];
          sea += e <= 0;
          lo = std::min<int>(lo, e);
          hi = std::max<int>(hi, e);
        }
      const Sample s = shape.at(4 * a + 1.5, 4 * b + 1.5);
      if (sea == 16) t.tiles[a][b] = DemoTile::Sea;
      else if (sea > 0) t.tiles[a][b] = DemoTile::Coast;
      else t.tiles[a][b] = LandTile(s, hi - lo, shape.riverCrosses(4 * a, 4 * b, 4), shape.cover(4 * a + 1.5, 4 * b + 1.5));
    }
  });
  // Land that touches open sea is coast.
  const Grid<DemoTile> before = t.tiles;
  for (int a = 0; a < n2; ++a)
    for (int b = 0; b < n2; ++b) {
      if (before[a][b] == DemoTile::Sea || before[a][b] == DemoTile::Coast) continue;
      for (auto [da, db] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (before.inside(a + da, b + db) && before[a + da][b + db] == DemoTile::Sea) t.tiles[a][b] = DemoTile::Coast;
    }
  return t;
}

}  // namespace tessaret
