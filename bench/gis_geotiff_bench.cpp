// The GeoTIFF export of the mesh of a 4096 theater (4096 x 4096 posts):
// the raster made from the mesh, and the whole export (tiled, deflate)
// beside Save 250m's plain write of the same posts as the yardstick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/null_feedback.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"
#include "gis/mesh_georeference.h"
#include "terrain_files/mesh_files.h"

namespace tessaret {
namespace {

// Times turning an in-memory mesh into a raster, writing that raster as a GeoTIFF, and saving the
// same mesh with Save250m. Each benchmark builds its own Fixture before its timing loop, so
// filling the grid is not measured. All three count two bytes a post, which keeps their
// throughputs comparable.
constexpr int kPosts = 4096;

struct Fixture {
  Fixture() {
    // The process id keeps simultaneous runs out of each other's folder, which the destructor
    // deletes whole.
    dir = std::filesystem::temp_directory_path() / ("tessaret-gis-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "theater");
    paths.ExeDir = dir.string() + "/";
    mesh.grid = TSrtmGrid(kPosts + 1, kPosts + 1);
    // Heights are the same on every run and stay within -20 to 2979: post (1, 2) gets 7 + 6 + 3 -
    // 20 = -4.
    for (int x = 0; x < kPosts; ++x)
      for (int y = 0; y < kPosts; ++y) mesh.grid[x][y] = int16_t((x * 7 + y * 3 + (x ^ y) % 97) % 3000 - 20);
    mesh.GridWidth = mesh.GridHeight = kPosts;
    mesh.ProjOriginX = -512000;
    mesh.ProjOriginY = 512000;
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  Paths paths;
  MeshState mesh;
  NullFeedback fb;
};

void BM_MeshRaster(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(MeshRaster(f.mesh, {MeshLayout::Laea, 127, 37}));
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPosts * kPosts);
}
BENCHMARK(BM_MeshRaster)->Unit(benchmark::kMillisecond);

void BM_ExportGeoTiff(benchmark::State& state) {
  if (!GdalAvailable()) {
    state.SkipWithError("built without GDAL");
    return;
  }
  Fixture f;
  // The raster is made anew in each iteration, so this time includes the work that BM_MeshRaster
  // measures alone.
  for (auto _ : state) WriteGeoTiff(f.dir / "mesh.tif", MeshRaster(f.mesh, {MeshLayout::Laea, 127, 37}));
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPosts * kPosts);
}
BENCHMARK(BM_ExportGeoTiff)->Unit(benchmark::kMillisecond);

void BM_Save250mYardstick(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) Save250m(f.mesh, f.paths, f.fb);
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPosts * kPosts);
}
BENCHMARK(BM_Save250mYardstick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaret
