#include "integration/flat_water.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/numbers.h"
#include "core/parallel.h"

namespace tessaret {

void WaterMoves::add(int from, int to) {
  if (from == to) return;
  ++posts;
  largest = std::max(largest, std::abs(from - to));
}

void WaterMoves::merge(const WaterMoves& o) {
  posts += o.posts;
  largest = std::max(largest, o.largest);
}

namespace {

// Whether the objective passes moved post (x, y).
bool MovedByPasses(const TSrtmGrid& g, const TSrtmGrid* before, int x, int y) {
  return before && (*before)[x][y] != g[x][y];
}

// Runs part(x0, x1, moves) over bands of columns on every core, each with
// moves of its own, and sums them up.
template <class Part>
void InColumnBands(int n, FlatWaterMoves& out, Part part) {
  const int bands = WorkerThreads(0, n, 128);
  std::vector<FlatWaterMoves> moves(bands);
  ForEachTask(bands, bands, [&](long long p) { part(int(n * p / bands), int(n * (p + 1) / bands), moves[p]); });
  for (const FlatWaterMoves& m : moves) {
    out.sea.merge(m.sea);
    out.pads.merge(m.pads);
    out.shore.merge(m.shore);
  }
}

void LaySea(TSrtmGrid& g, const WaterMap& map, const TSrtmGrid* before, FlatWaterMoves& out) {
  InColumnBands(map.n0, out, [&](int x0, int x1, FlatWaterMoves& moves) {
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < map.n0; ++y) {
        if (map.posts[x][y] != WaterPost::Sea || g[x][y] == 0) continue;
        (MovedByPasses(g, before, x, y) ? moves.pads : moves.sea).add(g[x][y], 0);
        g[x][y] = 0;
      }
  });
}

// Land below 0 reached from the sea through land below 0 rises to 0. The
// land below 0 beside the sea is found on every core, then walked from.
void RaiseShore(TSrtmGrid& g, const WaterMap& map, FlatWaterMoves& out) {
  const int n = map.n0;
  auto sinks = [&](int x, int y) { return map.posts[x][y] == WaterPost::Land && g[x][y] < 0; };
  const int bands = WorkerThreads(0, n, 128);
  std::vector<std::vector<std::pair<int, int>>> found(bands);
  ForEachTask(bands, bands, [&](long long p) {
    for (int x = int(n * p / bands); x < n * (p + 1) / bands; ++x)
      for (int y = 0; y < n; ++y)
        if (map.posts[x][y] == WaterPost::Sea)
          ForSideNeighbours(x, y, n, [&](int px, int py) {
            if (sinks(px, py)) found[p].push_back({px, py});
          });
  });
  std::vector<std::pair<int, int>> stack;
  auto reach = [&](int x, int y) {
    if (!sinks(x, y)) return;
    out.shore.add(g[x][y], 0);
    g[x][y] = 0;
    stack.push_back({x, y});
  };
  for (const auto& band : found)
    for (auto [x, y] : band) reach(x, y);
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    ForSideNeighbours(x, y, n, reach);
  }
}

// The lake's level: the lowest land post beside its water, else its lowest
// water post.
int LakeLevel(const TSrtmGrid& g, const WaterMap& map, const Lake& lake) {
  int land = INT_MAX, water = INT_MAX;
  for (auto [a, b] : lake.waterTiles)
    ForRepairBlockPosts(a, b, map.n0, [&](int x, int y) {
      water = std::min<int>(water, g[x][y]);
      ForSideNeighbours(x, y, map.n0, [&](int px, int py) {
        if (map.posts[px][py] == WaterPost::Land) land = std::min<int>(land, g[px][py]);
      });
    });
  return land != INT_MAX ? land : water;
}

// Each lake writes only its own water posts and reads only land beside
// them, so the lakes are levelled side by side.
void LevelLakes(TSrtmGrid& g, const WaterMap& map, const TSrtmGrid* before, FlatWaterMoves& out) {
  const long long lakes = (long long)map.lakes.size();
  const int threads = WorkerThreads(0, lakes, 1);
  std::vector<FlatWaterMoves> moves(threads);
  std::atomic<int> next{0};
  ForEachTask(threads, threads, [&](long long t) {
    for (long long i; (i = next.fetch_add(1)) < lakes;) {
      const Lake& lake = map.lakes[std::size_t(i)];
      if (lake.waterTiles.empty()) continue;
      ++moves[t].lakeCount;
      const int level = LakeLevel(g, map, lake);
      for (auto [a, b] : lake.waterTiles)
        ForRepairBlockPosts(a, b, map.n0, [&](int x, int y) {
          if (g[x][y] == level) return;
          (MovedByPasses(g, before, x, y) ? moves[t].pads : moves[t].lakes).add(g[x][y], level);
          g[x][y] = int16_t(level);
        });
    }
  });
  for (const FlatWaterMoves& m : moves) {
    out.lakes.merge(m.lakes);
    out.pads.merge(m.pads);
    out.lakeCount += m.lakeCount;
  }
}

std::string MovesLine(const char* kind, const WaterMoves& m) {
  return std::string("-flatwater ") + kind + ": " + IntToStr(m.posts) + " posts moved, the largest move " +
         IntToStr(m.largest) + " ft";
}

}  // namespace

FlatWaterMoves FlattenWater(TSrtmGrid& g, const WaterMap& map, const TSrtmGrid* beforeObjectives) {
  FlatWaterMoves out;
  LaySea(g, map, beforeObjectives, out);
  RaiseShore(g, map, out);
  LevelLakes(g, map, beforeObjectives, out);
  return out;
}

void LogFlatWater(const FlatWaterMoves& moves, Feedback& fb) {
  fb.log(MovesLine("lakes", moves.lakes) + " (" + IntToStr(moves.lakeCount) + " lakes)");
  fb.log(MovesLine("sea", moves.sea));
  fb.log(MovesLine("shore", moves.shore));
  fb.log(MovesLine("pads", moves.pads) + " (water under footprints and ramps)");
}

}  // namespace tessaret
