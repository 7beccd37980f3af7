// The void fill of "Project Area" on real-size areas: one tile and a 3 x 3
// box of the real coastal tile N34E126.hgt with its sea at 0, as in SRTM
// tiles, and a large hole cut into it (an ellipse of 900 x 700 posts over
// the coast), against the search from every void that it replaces. Each run
// checks that both fills agree.
// The tile is read from $TESSARET_REAL_DATA, else /work/shared/data.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "core/null_feedback.h"
#include "srtm/area_void_fill.h"
#include "srtm/srtm3_file.h"

namespace tessaret {
namespace {

std::optional<TSrtm3File> HoledTile() {
  const char* env = std::getenv("TESSARET_REAL_DATA");
  const std::filesystem::path path = std::filesystem::path(env ? env : "/work/shared/data") / "N34E126.hgt";
  if (!std::filesystem::exists(path)) return std::nullopt;
  TSrtm3File tile;
  NullFeedback fb;
  ReadSrtm3File(path, tile, fb);
  for (int c = 0; c < kHgtSize; ++c)
    for (int r = 0; r < kHgtSize; ++r) {
      int16_t& v = tile.data[c][r];
      if (v < 0) v = 0;
      const double dx = (c - 600) / 450.0, dy = (r - 650) / 350.0;
      if (dx * dx + dy * dy <= 1) v = kVoid;
    }
  return tile;
}

// The area grid of "Project Area" for a box of side x side copies of the
// tile, 1200 posts a degree, placed as its tiles are.
const TSrtmGrid* Area(int side) {
  static std::map<int, std::optional<TSrtmGrid>> areas;
  auto& area = areas[side];
  if (!area) {
    static const std::optional<TSrtm3File> tile = HoledTile();
    if (!tile) return nullptr;
    area.emplace(1200 * side + 1, 1200 * side + 1, 0);
    for (int j = 0; j < side; ++j)
      for (int k = 0; k < side; ++k)
        for (int c = 0; c < kHgtSize; ++c)
          for (int r = 0; r < kHgtSize; ++r) (*area)[1200 * k + c][1200 * j + r] = tile->data[c][r];
  }
  return &*area;
}

const TSrtmGrid* FilledByScanning(int side) {
  static std::map<int, TSrtmGrid> filled;
  if (!filled.count(side)) {
    TSrtmGrid g = *Area(side);
    FillAreaVoidsByScanning(g);
    filled[side] = std::move(g);
  }
  return &filled[side];
}

template <void (*Fill)(TSrtmGrid&)>
void BM_Fill(benchmark::State& state) {
  const int side = int(state.range(0));
  const TSrtmGrid* area = Area(side);
  if (!area) {
    state.SkipWithError("N34E126.hgt not found (set TESSARET_REAL_DATA)");
    return;
  }
  TSrtmGrid g;
  for (auto _ : state) {
    state.PauseTiming();
    g = *area;
    state.ResumeTiming();
    Fill(g);
    benchmark::DoNotOptimize(g.values().data());
  }
  if (!(g == *FilledByScanning(side))) state.SkipWithError("the fills differ");
  state.SetItemsProcessed(state.iterations() * int64_t(area->width()) * area->height());
}

void BM_VoidFillLinear(benchmark::State& state) { BM_Fill<FillAreaVoids>(state); }
void BM_VoidFillSearchFromEveryVoid(benchmark::State& state) { BM_Fill<FillAreaVoidsByScanning>(state); }

BENCHMARK(BM_VoidFillLinear)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoidFillSearchFromEveryVoid)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaret
