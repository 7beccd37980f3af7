// Land/sea classification of the real tile N37E126 against the real Korean
// shoreline polygons, reduced to the tile: the row-wise classification on
// one thread and on every core, against one winding test per sample.
// Data from $TESSARET_REAL_DATA, else /work/shared/data.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/null_feedback.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/polygon_rows.h"
#include "worlddata/tile_reduction.h"

namespace tessaret {
namespace {

const TGshhsFile* TileSet() {
  static const std::optional<TGshhsFile> set = []() -> std::optional<TGshhsFile> {
    const char* env = std::getenv("TESSARET_REAL_DATA");
    const auto path = std::filesystem::path(env ? env : "/work/shared/data") / "gshhs_korea.b";
    if (!std::filesystem::exists(path)) return std::nullopt;
    NullFeedback fb;
    ViewState view;
    return ReduceToTile(LoadGshhsShorelines(path, view, fb), 126, 37, 1201, {}, fb);
  }();
  return set ? &*set : nullptr;
}

void BM_RowWise(benchmark::State& state) {
  const TGshhsFile* set = TileSet();
  if (!set) return state.SkipWithError("no real data");
  for (auto _ : state) {
    const PolygonRows rows(*set, AnyLevel);
    benchmark::DoNotOptimize(ClassifyTile(rows, 126, 37, 1201, 1201, 1201, int(state.range(0))));
  }
  state.counters["samples/s"] = benchmark::Counter(1201.0 * 1201, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowWise)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PerSample(benchmark::State& state) {
  const TGshhsFile* set = TileSet();
  if (!set) return state.SkipWithError("no real data");
  for (auto _ : state) benchmark::DoNotOptimize(ClassifyTileBySamples(*set, AnyLevel, 126, 37, 1201, 1201, 1201));
  state.counters["samples/s"] = benchmark::Counter(1201.0 * 1201, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerSample)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tessaret
