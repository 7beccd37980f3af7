// The viewer's frame of 945 x 1105 pixels, drawn on every timer tick while
// a navigation panel is held (10 ms ticks).
#include <benchmark/benchmark.h>

#include "demo/demo_terrain.h"
#include "viewer/view_render.h"

namespace tessaret {
namespace {

MeshState DemoMesh() {
  MeshState m;
  m.grid = MakeDemoTerrain(4096, 1).metres;
  m.GridWidth = m.GridHeight = 4096;
  m.HighestElevation = 1800;
  m.TheaterCenterPosX = m.TheaterCenterPosY = 2048;
  return m;
}

void BM_RenderView(benchmark::State& state) {
  static const MeshState mesh = DemoMesh();
  ViewState view;
  view.magnification = static_cast<int>(state.range(0));
  view.overlay = state.range(1) != 0;
  if (view.overlay) view.OverlayGrid.resize(4096, 4096, -10000);
  const Palette palette = DefaultPalette();
  for (auto _ : state) benchmark::DoNotOptimize(RenderView(mesh, view, palette));
  state.SetItemsProcessed(state.iterations() * kViewWidth * kViewHeight);
}
BENCHMARK(BM_RenderView)->Args({4, 0})->Args({1, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaret
