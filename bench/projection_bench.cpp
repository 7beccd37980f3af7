// The scatter of a projected area onto the 250 m grid (4 x 4 tiles at 480
// posts a degree, 3.7 million posts): the straightforward loop through
// ProjectPoint and a checked store, against the batched form on one core and
// on every core. The batched runs check that their grid equals the plain one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

#include "core/recording_feedback.h"
#include "srtm/projection.h"
#include "support/projections.h"

namespace tessaret {
namespace {

constexpr int kTiles = 4, kWest = 6, kNorth = 44, kCentreLon = 8, kCentreLat = 42;

struct Setup {
  TSrtmGrid area;
  ScatterInput in;
  int width = 0, height = 0;
  Setup() {
    const int n = 480 * kTiles;
    area.resize(n + 1, n + 1);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) area[i][j] = static_cast<int16_t>(500 + 400 * std::sin(i * 0.01) + j % 97);
    ProjectedBounds b;
    for (int k = 0; k <= n; ++k)
      for (auto [lon, lat] : {std::pair{kWest + k / 480.0, kNorth + 1.0}, std::pair{kWest + k / 480.0, kNorth + 1.0 - kTiles},
                              std::pair{double(kWest), kNorth + 1 - k / 480.0},
                              std::pair{double(kWest + kTiles), kNorth + 1 - k / 480.0}}) {
        ProjectPoint(lon, lat, 0, kEarthRadius, kCentreLon * 1e6, kCentreLat * 1e6, 0, 0);
        b.take(lon, lat);
      }
    in.area = &area;
    in.columns = in.rows = n;
    in.west = kWest;
    in.originLat = kNorth + 1;
    in.centreLonPacked = kCentreLon * 1e6;
    in.centreLatPacked = kCentreLat * 1e6;
    in.minX = b.minX;
    in.originY = b.maxY;
    width = int(std::lround((b.maxX - b.minX) / kCellSize)) + 2;
    height = int(std::lround((b.maxY - b.minY) / kCellSize)) + 2;
  }
  TSrtmGrid blank() const { return TSrtmGrid(width, height, -32768); }
};

const Setup& Shared() {
  static const Setup setup;  // built once for all runs of this program
  return setup;
}

const TSrtmGrid& Reference() {
  static const TSrtmGrid grid = [] {
    TSrtmGrid g = Shared().blank();
    RecordingFeedback fb;
    ScatterProjectedSequential(Shared().in, g, fb, [] {});
    return g;
  }();
  return grid;
}

void BM_ScatterStraightforward(benchmark::State& state) {
  for (auto _ : state) {
    TSrtmGrid g = Shared().blank();
    RecordingFeedback fb;
    ScatterProjectedSequential(Shared().in, g, fb, [] {});
    benchmark::DoNotOptimize(g.values().data());
  }
  state.SetItemsProcessed(state.iterations() * Shared().in.columns * Shared().in.rows);
}

void BM_ScatterBatched(benchmark::State& state) {
  ScatterInput in = Shared().in;
  in.threads = state.range(0) == 0 ? int(std::thread::hardware_concurrency()) : int(state.range(0));
  TSrtmGrid g;
  for (auto _ : state) {
    g = Shared().blank();
    RecordingFeedback fb;
    ScatterProjected(in, g, fb, [] {});
    benchmark::DoNotOptimize(g.values().data());
  }
  if (!(g == Reference())) state.SkipWithError("the batched scatter differs from the straightforward one");
  state.SetItemsProcessed(state.iterations() * in.columns * in.rows);
}

BENCHMARK(BM_ScatterStraightforward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterBatched)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaret
