// The lake test of the drainage clip: the plain test against every lake and
// pond of the world (crude GSHHS, 994 lakes) against the cell index, for
// points spread over the land between 60 S and 75 N.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/null_feedback.h"
#include "dcw/lake_index.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/point_in_polygon.h"

namespace tessaret {
namespace {

const std::filesystem::path kWorld = "/work/shared/data/gshhs_world_c.b";

struct Setup {
  TGshhsFile lakes;
  std::vector<GshhsPoint> points;
};

const Setup& World() {
  static const Setup s = [] {
    Setup w;
    NullFeedback fb;
    if (std::filesystem::exists(kWorld)) w.lakes = LoadGshhsLakes(kWorld, fb);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> lon(-180, 180), lat(-60, 75);
    for (int k = 0; k < 4096; ++k) w.points.push_back({lon(rng), lat(rng)});
    return w;
  }();
  return s;
}

void BM_EveryLake(benchmark::State& state) {
  const Setup& w = World();
  if (w.lakes.Polys.empty()) return state.SkipWithError("no world GSHHS file");
  for (auto _ : state)
    for (const auto& p : w.points) benchmark::DoNotOptimize(PointInAnyPolygon(p, w.lakes));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w.points.size()));
}
BENCHMARK(BM_EveryLake)->Unit(benchmark::kMillisecond);

void BM_LakeIndex(benchmark::State& state) {
  const Setup& w = World();
  if (w.lakes.Polys.empty()) return state.SkipWithError("no world GSHHS file");
  const LakeIndex index(w.lakes);
  for (auto _ : state)
    for (const auto& p : w.points) benchmark::DoNotOptimize(index.contains(p.x, p.y));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w.points.size()));
}
BENCHMARK(BM_LakeIndex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaret
