// Normal bytes of a level-0 sized grid (4096 x 4096): the plain per-post loop
// against the whole-grid computation on one core and on every core. The
// multi-core run checks that its bytes equal the plain loop's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>

#include "terrain_files/vertex_normals.h"

namespace tessaret {
namespace {

constexpr int kN = 4096;

// Hills and valleys in feet with some noise, differences of a few to a few
// hundred feet as in real terrain, and a flat sea at 0 over about a fifth of
// the grid.
TSrtmGrid TerrainGrid() {
  TSrtmGrid g(kN, kN);
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> noise(-20, 20);
  for (int x = 0; x < kN; ++x)
    for (int y = 0; y < kN; ++y)
      g[x][y] = static_cast<int16_t>(std::max(0.0, 1500 + 2500 * std::sin(x * 0.011) * std::cos(y * 0.007) +
                                                       400 * std::sin(x * 0.13 + y * 0.05) + noise(rng)));
  return g;
}

void PlainLoop(const TSrtmGrid& g, TNormalGrid& azimuth, TNormalGrid& slope) {
  azimuth.resize(kN, kN);
  slope.resize(kN, kN);
  for (int x = 0; x < kN; ++x)
    for (int y = 0; y < kN; ++y) {
      const PostNormal p = ComputePostNormal(g, x, y, kN);
      azimuth[x][y] = p.azimuth;
      slope[x][y] = p.slope;
    }
}

void BM_NormalsPlainLoop(benchmark::State& state) {
  const TSrtmGrid g = TerrainGrid();
  TNormalGrid azimuth, slope;
  for (auto _ : state) {
    PlainLoop(g, azimuth, slope);
    benchmark::DoNotOptimize(azimuth.values().data());
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_ComputeNormalGrids(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const TSrtmGrid g = TerrainGrid();
  TNormalGrid azimuth, slope;
  for (auto _ : state) {
    ComputeNormalGrids(g, kN, azimuth, slope, threads);
    benchmark::DoNotOptimize(azimuth.values().data());
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
  state.counters["threads"] = threads;
  TNormalGrid plainAzimuth, plainSlope;
  PlainLoop(g, plainAzimuth, plainSlope);
  if (azimuth != plainAzimuth || slope != plainSlope) state.SkipWithError("bytes differ from the plain loop");
}

BENCHMARK(BM_NormalsPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeNormalGrids)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tessaret
