#include "integration/flat_water.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/numbers.h"

namespace tessaret {

void WaterMoves::add(int from, int to) {
  if (from == to) return;
  ++posts;
  largest = std::max(largest, std::abs(from - to));
}

namespace {

// Whether the objective passes moved post (x, y).
bool MovedByPasses(const TSrtmGrid& g, const TSrtmGrid* before, int x, int y) {
  return before && (*before)[x][y] != g[x][y];
}

void LaySea(TSrtmGrid& g, const WaterMap& map, const TSrtmGrid* before, FlatWaterMoves& out) {
  for (int x = 0; x < map.n0; ++x)
    for (int y = 0; y < map.n0; ++y) {
      if (map.posts[x][y] != WaterPost::Sea || g[x][y] == 0) continue;
      (MovedByPasses(g, before, x, y) ? out.pads : out.sea).add(g[x][y], 0);
      g[x][y] = 0;
    }
}

// Land below 0 reached from the sea through land below 0 rises to 0.
void RaiseShore(TSrtmGrid& g, const WaterMap& map, FlatWaterMoves& out) {
  const int n = map.n0;
  std::vector<std::pair<int, int>> stack;
  auto reach = [&](int x, int y) {
    if (map.posts[x][y] != WaterPost::Land || g[x][y] >= 0) return;
    out.shore.add(g[x][y], 0);
    g[x][y] = 0;
    stack.push_back({x, y});
  };
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      if (map.posts[x][y] == WaterPost::Sea) ForSideNeighbours(x, y, n, reach);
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

void LevelLakes(TSrtmGrid& g, const WaterMap& map, const TSrtmGrid* before, FlatWaterMoves& out) {
  for (const Lake& lake : map.lakes) {
    if (lake.waterTiles.empty()) continue;
    ++out.lakeCount;
    const int level = LakeLevel(g, map, lake);
    for (auto [a, b] : lake.waterTiles)
      ForRepairBlockPosts(a, b, map.n0, [&](int x, int y) {
        if (g[x][y] == level) return;
        (MovedByPasses(g, before, x, y) ? out.pads : out.lakes).add(g[x][y], level);
        g[x][y] = int16_t(level);
      });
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
