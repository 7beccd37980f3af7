// The current elevation grid and the mesh state that the mesh files carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grids.h"

namespace tessaret {

struct MeshState {
  TSrtmGrid grid;  // current elevation grid, G[x][y]
  int32_t GridWidth = 0;
  int32_t GridHeight = 0;
  double ProjOriginX = 0;
  double ProjOriginY = 0;
  double GridSpacing = 250.0;
  int32_t TheaterCenterPosX = 0;
  int32_t TheaterCenterPosY = 0;
  int16_t HighestElevation = 0;
  int16_t LowestElevation = 0;
  bool save250Enabled = false;  // "Save 250m" enabled after a mesh is loaded
};

// The texture list (tile entries indexed by texture id) and the level-2
// texture grid.
struct TerrainTypes {
  std::vector<std::string> list;
  TTextureGrid grid;
};

}  // namespace tessaret
