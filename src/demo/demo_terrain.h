// The synthetic terrain of the demo installation: a coast with open sea in
// the west, farmland and forests rising to a mountain range in the east,
// river valleys and lakes; and the kind of terrain tile of every 1 km post.
#pragma once

#include <cstdint>

#include "core/grids.h"

namespace tessaret {

// What a level-2 tile shows; the tile codes are chosen from it.
enum class DemoTile : uint8_t {
  Sea, Coast, Lake, River, Swamp, Farm, Forest, HighForest, Trees, Valley, Paddy, Bogs,
  Hill, ForestTop, Caps, Canyon, Arena, City, Base,
};

struct DemoTerrain {
  int n = 0;                // posts per side of the 250 m grid
  TSrtmGrid metres;         // G[x][y], grid order; sea is 0, land at least 1
  Grid<DemoTile> tiles;     // per level-2 post (n / 4 per side), grid order
};

// The terrain for `seed`, n posts per side (a multiple of 512). The same
// seed and size always give the same terrain, on every machine.
DemoTerrain MakeDemoTerrain(int n, uint32_t seed);

// A 32-bit hash of a seed and two integers, the source of every choice of
// the demo that is not part of the terrain's shape.
uint32_t DemoHash(uint32_t seed, int32_t a, int32_t b, uint32_t salt);

}  // namespace tessaret
