// Where the water of a theater lies, from its level-2 tiles: the sea posts
// (the all-zero pattern of the coast tiles that are sea), the lakes (areas of
// "HLAKE" tiles joined side to side) and their water posts (the blocks of
// the lake tiles that have lake on all four sides). The Apply's -flatwater
// levels this water, and the terrain check judges it, by the same map.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/grids.h"
#include "integration/terrain_repair.h"

namespace tessaret {

enum class WaterTile : uint8_t { Other, Sea, Lake };
enum class WaterPost : uint8_t { Land, Sea, Lake };

// One lake: its tiles, and those of them whose block is water.
struct Lake {
  int a0 = 0, b0 = 0;  // its first tile in a-outer, b-inner order
  int64_t tiles = 0;
  std::vector<std::pair<int, int>> waterTiles;
};

struct WaterMap {
  int n0 = 0;
  Grid<WaterTile> tiles;       // level-2 posts
  Grid<WaterPost> posts;       // level-0 posts
  std::vector<Lake> lakes;
  int64_t unknownIds = 0;      // level-2 posts whose texture id is beyond the list, taken as land
};

// What each entry of a texture list is: sea (a full code whose pattern holds
// only 0 and "."), lake (terrain-type word "HLAKE") or other.
std::vector<WaterTile> WaterTilesOfList(const std::vector<std::string>& list);

// The map of a level-0 grid of n0 posts per side under `textures`
// (n0 / 4 per side). Linear in the posts.
WaterMap MapWater(const TTextureGrid& textures, const std::vector<std::string>& list, int n0);

// The posts of the sea pattern of tile (a, b) inside the grid: the 4 x 5
// posts from (x0, y0) but the last of the fifth row.
template <class Visit>
void ForSeaPatternPosts(int a, int b, int n0, Visit visit) {
  const PostBlock k = RepairBlock(a, b);
  for (int x = k.x0; x <= k.x3 && x < n0; ++x)
    for (int y = k.y0; y <= k.y3 + 1 && y < n0; ++y)
      if (!(y == k.y3 + 1 && x == k.x3)) visit(x, y);
}

// The 4 x 4 block posts of tile (a, b) inside the grid.
template <class Visit>
void ForRepairBlockPosts(int a, int b, int n0, Visit visit) {
  const PostBlock k = RepairBlock(a, b);
  for (int x = k.x0; x <= k.x3 && x < n0; ++x)
    for (int y = k.y0; y <= k.y3 && y < n0; ++y) visit(x, y);
}

// Visits the four side neighbours of post (x, y) inside an n x n grid.
template <class Visit>
void ForSideNeighbours(int x, int y, int n, Visit visit) {
  if (x > 0) visit(x - 1, y);
  if (x + 1 < n) visit(x + 1, y);
  if (y > 0) visit(x, y - 1);
  if (y + 1 < n) visit(x, y + 1);
}

}  // namespace tessaret
