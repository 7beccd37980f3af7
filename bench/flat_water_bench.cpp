// -flatwater on a 4096 theater whose level-2 tiles hold a sea in the west,
// lakes of every size and land: the map of the water, and the levelling
// after it, each on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "integration/flat_water.h"
#include "integration/water_map.h"

namespace tessaret {
namespace {

constexpr int kN0 = 4096, kN2 = kN0 / 4;

struct WaterTheater {
  std::vector<std::string> list = {"HTREE001 0 0", "HCOST00F 0 0", "HLAKEB8F 0 0"};
  TTextureGrid t{kN2, kN2, 0};
  TSrtmGrid ground{kN0, kN0};
  WaterTheater() {
    std::mt19937 rng(3);
    for (int a = 0; a < kN2 / 5; ++a)
      for (int b = 0; b < kN2; ++b) t[a][b] = 1;
    // 400 lakes from 1 to 40 tiles across: about 300 000 lake tiles.
    for (int lake = 0; lake < 400; ++lake) {
      const int a0 = kN2 / 5 + int(rng() % (kN2 * 4 / 5 - 40)), b0 = int(rng() % (kN2 - 40)), w = 1 + int(rng() % 40);
      for (int a = a0; a < a0 + w; ++a)
        for (int b = b0; b < b0 + w; ++b) t[a][b] = 2;
    }
    for (int x = 0; x < kN0; ++x)
      for (int y = 0; y < kN0; ++y) ground[x][y] = int16_t(300 + 250 * std::sin(x * 0.013) * std::cos(y * 0.021) - 40);
  }
};

void BM_MapWater(benchmark::State& state) {
  const WaterTheater w;
  for (auto _ : state) benchmark::DoNotOptimize(MapWater(w.t, w.list, kN0));
}
BENCHMARK(BM_MapWater)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlattenWater(benchmark::State& state) {
  const WaterTheater w;
  const WaterMap map = MapWater(w.t, w.list, kN0);
  TSrtmGrid g;
  for (auto _ : state) {
    state.PauseTiming();
    g = w.ground;
    state.ResumeTiming();
    benchmark::DoNotOptimize(FlattenWater(g, map, &w.ground));
  }
}
BENCHMARK(BM_FlattenWater)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaret
