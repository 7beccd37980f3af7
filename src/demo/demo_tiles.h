// The tile sets of the demo theater: texture ids of the level-2 tiles and
// the "texture.bin" that names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo_terrain.h"
#include "core/grids.h"

namespace tessaret {

// Texture id of every level-2 post: 16 x set + position in the set. Coast,
// lake and river tiles take the variant that matches their water
// neighbours; the rest a variant chosen from the seed.
TTextureGrid DemoTextureIds(const DemoTerrain& terrain, uint32_t seed);

// The tile code (eight characters) of a demo texture id; empty past the
// sets or on an unused position.
std::string DemoTileCode(uint32_t id);

// "texture.bin" of the demo's tile sets.
std::vector<uint8_t> DemoTextureBin(uint32_t seed);

}  // namespace tessaret
