// The current elevation grid and the mesh state that the mesh files carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grids.h"

namespace tessaret {

// How a projection made the grid: its layout ("laea", "zar2aredoda") and
// centre, with the grid it describes (buffer, size, origin), so that a grid
// loaded or made since by another operation is not taken for it.
struct MeshMaking {
  std::string layout;
  double centreLon = 0, centreLat = 0;
  std::string madeBy;  // the operation: "Project Area"
  const void* posts = nullptr;
  int32_t width = 0, height = 0;
  double originX = 0, originY = 0;
};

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
  MeshMaking making;            // see MeshMakingOf (gis/mesh_georeference.h)
};

// The texture list (tile entries indexed by texture id) and the level-2
// texture grid.
struct TerrainTypes {
  std::vector<std::string> list;
  TTextureGrid grid;
};

}  // namespace tessaret
