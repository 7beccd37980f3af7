// Kernels of Apply on a 4096 theater: the installer mesh read in bands of
// rows against the plain row-by-row store, and the two terrain-repair passes
// over a level-2 grid with a mix of tiles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "integration/integrate.h"
#include "integration/terrain_repair.h"

namespace tessaret {
namespace {

constexpr uint32_t kN0 = 4096;

std::vector<uint8_t> MeshBytes() {
  ByteWriter w;
  w.i32(kN0);
  w.i32(kN0);
  for (uint32_t r = 0; r < kN0; ++r)
    for (uint32_t c = 0; c < kN0; ++c) w.i16(int16_t(1500 + 1200 * std::sin(c * 0.01) * std::cos(r * 0.013)));
  return w.bytes();
}

// A feedback that drops everything, so that only the work is timed.
class NoFeedback : public RecordingFeedback {
 public:
  void stagePosition(int64_t) override {}
  void log(const std::string&) override {}
};

void BM_InstallerMeshBands(benchmark::State& state) {
  const auto bytes = MeshBytes();
  NoFeedback fb;
  for (auto _ : state) benchmark::DoNotOptimize(ReadInstallerMeshBody(bytes, kN0, "mesh", fb));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_InstallerMeshBands)->Unit(benchmark::kMillisecond);

// The straightforward form: each row's values stored into their columns at once.
void BM_InstallerMeshPlain(benchmark::State& state) {
  const auto bytes = MeshBytes();
  const InstallerMesh banded = [&] {
    NoFeedback fb;
    return ReadInstallerMeshBody(bytes, kN0, "mesh", fb);
  }();
  for (auto _ : state) {
    TSrtmGrid g(kN0, kN0);
    int16_t highest = GetI16(&bytes[8]), lowest = 0;
    for (uint32_t r = 0; r < kN0; ++r)
      for (uint32_t c = 0; c < kN0; ++c) {
        const int16_t v = GetI16(&bytes[8 + 2 * (std::size_t(r) * kN0 + c)]);
        g[c][r] = v;
        if (v > int(uint16_t(highest))) highest = v;
        if (v < int(uint16_t(lowest))) lowest = v;
      }
    if (!(g == banded.grid) || highest != banded.highest || lowest != banded.lowest) {
      state.SkipWithError("the banded read differs from the plain one");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_InstallerMeshPlain)->Unit(benchmark::kMillisecond);

// Both repair passes over a theater where a third of the tiles are
// repaired: in order, and in bands of columns on `threads` threads (0: every
// core), which must give the same grid.
struct RepairTheater {
  std::vector<std::string> list = {"HTREE001 0 0", "HFORR225 0 0", "HCOST00F 0 0", "HCITY111 0 0",
                                   "HRIVR11E 0 0", "HLAKEB8A 0 0", "HSWAMA22 0 0", "HFARMD23 0 0",
                                   "HCOST7A1 0 0", "HBASE001 0 0", "HHILL001 0 0", "HVALY001 0 0"};
  TTextureGrid t;
  TSrtmGrid mesh;
  RepairTheater() : t(kN0 / 4, kN0 / 4), mesh(kN0, kN0) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> pick(0, uint32_t(list.size() - 1));
    for (uint32_t& id : t.values()) id = pick(rng);
    for (int x = 0; x < int(kN0); ++x)
      for (int y = 0; y < int(kN0); ++y) mesh[x][y] = int16_t(800 + 600 * std::sin(x * 0.02) + 300 * std::cos(y * 0.03));
  }
  TSrtmGrid repaired(int threads) const {
    TSrtmGrid g = mesh;
    NoFeedback fb;
    TerrainRepair repair(g, t, list, fb);
    if (threads < 0) {
      repair.RunPassInOrder(true);
      repair.RunPassInOrder(false);
    } else {
      repair.RunPass(true, threads);
      repair.RunPass(false, threads);
    }
    return g;
  }
};

// Argument: threads, -1 for the sequential pass.
void BM_RepairPasses(benchmark::State& state) {
  const RepairTheater theater;
  const int threads = int(state.range(0));
  const TSrtmGrid expected = threads < 0 ? TSrtmGrid() : theater.repaired(-1);
  NoFeedback fb;
  TSrtmGrid g;
  for (auto _ : state) {
    state.PauseTiming();
    g = theater.mesh;
    state.ResumeTiming();
    TerrainRepair repair(g, theater.t, theater.list, fb);
    if (threads < 0) {
      repair.RunPassInOrder(true);
      repair.RunPassInOrder(false);
    } else {
      repair.RunPass(true, threads);
      repair.RunPass(false, threads);
    }
    benchmark::DoNotOptimize(g);
  }
  if (threads >= 0 && !(g == expected)) state.SkipWithError("the banded passes differ from the sequential ones");
}
BENCHMARK(BM_RepairPasses)->Arg(-1)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaret
