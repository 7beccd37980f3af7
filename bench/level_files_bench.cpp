// The level reader and writer on a level of the 4096 theater (65536
// segments, 151 MB), in memory against field by field on the same files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/null_feedback.h"
#include "core/file_io.h"
#include "literal_level_files.h"
#include "terrain_files/level_files.h"

namespace tessaret {
namespace {

constexpr int kN = 4096;

TSrtmGrid Terrain(int n) {
  TSrtmGrid g(n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) g[x][y] = int16_t(x < n / 4 ? 0 : (x * 7 + y * 3 + (x ^ y) % 97) % 4000);
  return g;
}

// A level file and its offset file in a folder of their own: segments
// stored in reverse entry order; the sea quarter (x < n / 4) shares one
// flat segment per segment row, as real theaters share their sea.
struct LevelFolder {
  std::filesystem::path dir, level, offsets;
  explicit LevelFolder(const std::string& name) {
    dir = std::filesystem::temp_directory_path() / ("tessaret-bench-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    level = dir / "THEATER.L0";
    offsets = dir / "THEATER.O0";
    const int s = kN / 16;
    std::vector<uint8_t> l, o(size_t(4) * s * s);
    std::vector<uint32_t> stored(size_t(s) * s, UINT32_MAX);
    for (int i = s * s - 1; i >= 0; --i) {
      const int w = i / s, sc = i % s;
      const bool sea = sc < s / 4;
      const int owner = sea ? w * s : i;
      if (stored[owner] == UINT32_MAX) {
        stored[owner] = uint32_t(l.size());
        l.resize(l.size() + kSegmentBytes);
        for (int j = 0; j < 256; ++j)
          PutPostRecord(l.data() + stored[owner] + 9 * j, {uint32_t(i % 300), int16_t(sea ? 0 : j), 1, 2, 3});
      }
      PutU32(o.data() + 4 * size_t(i), stored[owner]);
    }
    WriteFileAtomic(level, l);
    WriteFileAtomic(offsets, o);
  }
  ~LevelFolder() { std::filesystem::remove_all(dir); }
};

// Whole WriteLevel, the new file flushed to disk and put in place.
void BM_WriteLevel(benchmark::State& state) {
  LevelFolder files("write");
  const TSrtmGrid g = Terrain(kN);
  NullFeedback fb;
  for (auto _ : state) WriteLevel(files.level, files.offsets, g, kN, state.range(0) != 0, fb);
}
BENCHMARK(BM_WriteLevel)->ArgNames({"skip"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the making of the new file beside the old one (no flush, no
// rename), on one core and on every core: the part that Apply does while
// the level before is being flushed.
void BM_WriteLevelBeside(benchmark::State& state) {
  LevelFolder files("beside");
  const TSrtmGrid g = Terrain(kN);
  NullFeedback fb;
  const int threads = int(state.range(0));
  for (auto _ : state) WriteLevelBeside(files.level, files.offsets, g, kN, false, fb, threads).discard();
  state.counters["threads"] = threads;
}
BENCHMARK(BM_WriteLevelBeside)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(int(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick, and the check that both writers leave the same bytes on
// the same files.
void BM_WriteLevelFieldByField(benchmark::State& state) {
  LevelFolder files("write-literal"), fast("write-fast");
  const TSrtmGrid g = Terrain(kN);
  NullFeedback fb;
  const bool skip = state.range(0) != 0;
  for (auto _ : state) literal::WriteLevel(files.level, files.offsets, g, kN, skip, fb);
  WriteLevel(fast.level, fast.offsets, g, kN, skip, fb);
  if (ReadFileBytes(files.level) != ReadFileBytes(fast.level))
    state.SkipWithError("the in-memory writer left other bytes than field-by-field writing");
}
BENCHMARK(BM_WriteLevelFieldByField)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLevelElevations(benchmark::State& state) {
  LevelFolder files("read");
  NullFeedback fb;
  for (auto _ : state) benchmark::DoNotOptimize(ReadLevelElevations(files.level, 0, kN, fb));
}
BENCHMARK(BM_ReadLevelElevations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLevelElevationsFieldByField(benchmark::State& state) {
  LevelFolder files("read-literal");
  NullFeedback fb;
  for (auto _ : state) benchmark::DoNotOptimize(literal::ReadLevelElevations(files.level, files.offsets, kN, fb));
  if (literal::ReadLevelElevations(files.level, files.offsets, kN, fb) !=
      ReadLevelElevations(files.level, 0, kN, fb).grid)
    state.SkipWithError("the in-memory reader gave another grid than field-by-field reading");
}
BENCHMARK(BM_ReadLevelElevationsFieldByField)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaret
