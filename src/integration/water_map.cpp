/*
 * Turns texture ids into a water map in three steps that build on each other. Each tile is first
 * classed as sea, lake or other through a table made once from the texture list. A flood fill then
 * joins lake tiles into lakes and picks out their inner tiles. Last, the level-0 posts are filled
 * with land and sea by column bands, and the lake posts are written on top.
 */
#include "integration/water_map.h"

#include <algorithm>

#include "core/parallel.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

std::vector<WaterTile> WaterTilesOfList(const std::vector<std::string>& list) {
  std::vector<WaterTile> byId(list.size(), WaterTile::Other);
  for (std::size_t id = 0; id < list.size(); ++id) {
    const TextureLookup t = LookupTexture(list, uint32_t(id));
    if (t.status != TextureStatus::Found) continue;
    const RepairPattern* pattern = FindRepairPattern(TileCode(t.entry));
    // The sea test comes first, so an entry that meets both tests is sea.
    if (pattern && pattern->rows.find_first_not_of("0 .") == std::string_view::npos) byId[id] = WaterTile::Sea;
    else if (TerrainTypeWord(t.entry) == "HLAKE") byId[id] = WaterTile::Lake;
  }
  return byId;
}

namespace {

void ClassifyTiles(const TTextureGrid& textures, const std::vector<std::string>& list, WaterMap& map) {
  const std::vector<WaterTile> byId = WaterTilesOfList(list);
  map.tiles.resize(textures.width(), textures.height(), WaterTile::Other);
  for (int a = 0; a < textures.width(); ++a)
    for (int b = 0; b < textures.height(); ++b) {
      const uint32_t id = textures[a][b];
      if (id < byId.size()) map.tiles[a][b] = byId[id];
      else ++map.unknownIds;
    }
}

// The lakes, by one walk over the tiles: each tile is taken once.
void FindLakes(WaterMap& map) {
  const Grid<WaterTile>& t = map.tiles;
  auto isLake = [&](int a, int b) { return t.inside(a, b) && t[a][b] == WaterTile::Lake; };
  Grid<uint8_t> seen(t.width(), t.height(), 0);
  std::vector<std::pair<int, int>> stack;
  for (int a0 = 0; a0 < t.width(); ++a0)
    for (int b0 = 0; b0 < t.height(); ++b0) {
      if (!isLake(a0, b0) || seen[a0][b0]) continue;
      Lake lake{a0, b0, 0, {}};
      stack.assign(1, {a0, b0});
      seen[a0][b0] = 1;
      while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        ++lake.tiles;
        int lakeSides = 0;
        for (auto [da, db] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          if (!isLake(a + da, b + db)) continue;
          ++lakeSides;
          if (seen[a + da][b + db]) continue;
          // Marked when pushed, not when popped; otherwise a tile with two lake neighbours could
          // be stacked and counted twice.
          seen[a + da][b + db] = 1;
          stack.push_back({a + da, b + db});
        }
        // Sides outside the grid don't count as lake, so a border tile never qualifies. A lake of
        // 3 x 3 tiles has one water tile, its centre.
        if (lakeSides == 4) lake.waterTiles.push_back({a, b});
      }
      map.lakes.push_back(std::move(lake));
    }
}

}  // namespace

WaterMap MapWater(const TTextureGrid& textures, const std::vector<std::string>& list, int n0) {
  WaterMap map;
  map.n0 = n0;
  ClassifyTiles(textures, list, map);
  FindLakes(map);
  // The sea patterns of tiles of different a lie in different columns:
  // one band of a to a thread, each filling its columns.
  const int n2 = map.tiles.width();
  // Without tiles there is no band to fill the posts, so they are set to land here.
  if (n2 == 0) map.posts.resize(n0, n0, WaterPost::Land);
  else map.posts.resizeForOverwrite(n0, n0);
  ForSlices(n2, WorkerThreads(0, n2, 32), [&](long long a0, long long a1) {
    // Tile a covers columns 4a + 1 … 4a + 4, so tiles 32 … 63 own columns 129 … 256. The first
    // band also takes column 0 and the last one the rest up to n0, so every column is filled once,
    // before its own sea is drawn.
    const int x0 = a0 == 0 ? 0 : int(std::min<long long>(n0, 4 * a0 + 1));
    const int x1 = a1 == n2 ? n0 : int(std::min<long long>(n0, 4 * a1 + 1));
    for (int x = x0; x < x1; ++x) std::fill(map.posts[x], map.posts[x] + n0, WaterPost::Land);
    for (int a = int(a0); a < a1; ++a)
      for (int b = 0; b < map.tiles.height(); ++b)
        if (map.tiles[a][b] == WaterTile::Sea)
          ForSeaPatternPosts(a, b, n0, [&](int x, int y) { map.posts[x][y] = WaterPost::Sea; });
  });
  // Lakes have posts of their own.
  ForEachTask((long long)map.lakes.size(), WorkerThreads(0, (long long)map.lakes.size(), 1), [&](long long i) {
    // A sea pattern reaches one row into the block of tile b + 1, but a water tile has lake at b -
    // 1, so lake posts never overwrite sea.
    for (auto [a, b] : map.lakes[std::size_t(i)].waterTiles)
      ForRepairBlockPosts(a, b, n0, [&](int x, int y) { map.posts[x][y] = WaterPost::Lake; });
  });
  return map;
}

}  // namespace tessaret
