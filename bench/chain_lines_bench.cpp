// Joining a coastline group into polygons: n arcs of 20 points that form
// rings of 1 to 400 arcs each (islands and a long coast), about half stored
// backwards, in ring order and shuffled. The work per arc is constant; the
// time per arc grows only as the group outgrows the caches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "dcw/lines_to_polygons.h"

namespace tessaret {
namespace {

TLineGroup CoastGroup(int n, bool shuffled) {
  std::mt19937 rng(7);
  TLineGroup g;
  int node = 0;
  float ringY = 0;
  while (int(g.lines.size()) < n) {
    const int arcs = std::min(n - int(g.lines.size()), 1 + int(rng() % 400));
    ringY += 1;
    for (int k = 0; k < arcs; ++k) {
      TLine l;
      l.fromNode = node + k;
      l.toNode = node + (k + 1) % arcs;
      for (int j = 0; j <= 20; ++j) {
        // Vertex positions along the ring; the arc's last vertex is the next arc's first.
        const float t = float(k) + float(j) / 20.0f;
        const float along = (k + 1 == arcs && j == 20) ? 0.0f : t;
        l.points.push_back({along, ringY});
      }
      if (rng() % 2) ReverseLine(l);
      g.lines.push_back(std::move(l));
    }
    node += arcs;
  }
  if (shuffled) std::shuffle(g.lines.begin(), g.lines.end(), rng);
  return g;
}

void BM_ChainCoastGroup(benchmark::State& state) {
  const TLineGroup source = CoastGroup(int(state.range(0)), state.range(1) != 0);
  TLineGroup g;
  std::vector<TPolygon> polygons;
  for (auto _ : state) {
    state.PauseTiming();  // copies and frees outside the measured part
    g = source;
    polygons.clear();
    state.ResumeTiming();
    polygons = GroupPolygons(g);
    benchmark::DoNotOptimize(polygons.data());
  }
  state.counters["polygons"] = double(polygons.size());
  state.counters["ns_per_arc"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChainCoastGroup)->ArgsProduct({benchmark::CreateRange(1 << 10, 1 << 18, 4), {1, 0}})->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace
}  // namespace tessaret
