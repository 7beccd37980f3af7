// Saving and loading the 250 m mesh of a 4096 theater (4097 x 4097 posts
// stored, 32 MiB): theater.250 in metres, terrain.dat in feet, and the
// Load 250m reader, against a plain write of the same bytes as the yardstick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/null_feedback.h"
#include "core/file_io.h"
#include "terrain_files/mesh_files.h"

namespace tessaret {
namespace {

constexpr int kStored = 4097;

struct Fixture {
  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("tessaret-mesh-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "theater");
    paths.ExeDir = dir.string() + "/";
    mesh.grid = TSrtmGrid(kStored + 1, kStored + 1);
    for (int x = 0; x < kStored; ++x)
      for (int y = 0; y < kStored; ++y) mesh.grid[x][y] = int16_t((x * 7 + y * 3 + (x ^ y) % 97) % 3000 - 20);
    mesh.GridWidth = mesh.GridHeight = kStored;
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  Paths paths;
  MeshState mesh;
  NullFeedback fb;
};

void BM_Save250m(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) Save250m(f.mesh, f.paths, f.fb);
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kStored * kStored);
}
BENCHMARK(BM_Save250m)->Unit(benchmark::kMillisecond);

void BM_SaveTerrainDat(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) SaveTerrainDat(f.mesh, f.paths, f.fb);
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kStored * kStored);
}
BENCHMARK(BM_SaveTerrainDat)->Unit(benchmark::kMillisecond);

void BM_Load250m(benchmark::State& state) {
  Fixture f;
  Save250m(f.mesh, f.paths, f.fb);
  ViewerHooks viewer;
  MeshState loaded;
  for (auto _ : state) LoadMesh250(loaded, {}, f.paths, viewer, f.fb);
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kStored * kStored);
}
BENCHMARK(BM_Load250m)->Unit(benchmark::kMillisecond);

// The yardstick: the same number of bytes written in one piece.
void BM_PlainWrite(benchmark::State& state) {
  Fixture f;
  const std::vector<uint8_t> bytes(2 * size_t(kStored) * kStored + 32, 1);
  for (auto _ : state) WriteFileAtomic(f.dir / "plain.bin", bytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaret
