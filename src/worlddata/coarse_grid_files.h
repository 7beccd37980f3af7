// The 30 arc-second world grids and their 1 x 1 degree tiles: the large
// GLOBE and SRTM30 source grids, the 120 x 120 GLOBE tiles and the ".s30"
// SRTM30 tiles. Every record has the layout of an SRTM-3 tile:
// data[column][row], row 0 the northern row.
#pragma once

#include <filesystem>
#include <string>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

using TBigGlobeFile = TSrtm3File;     // 10800 x 4800, north-west corner in lon, lat
using TSmallGlobeFile = TSrtm3File;   // 120 x 120, corner not set
using TBigSrtm30File = TSrtm3File;    // 7200 x 3600, north-west corner in lon, lat
using TSmallSrtm30File = TSrtm3File;  // 120 x 120, south-west corner from the name

enum class CoarseGrid { BigGlobe, SmallGlobe, BigSrtm30, SmallSrtm30 };

struct CoarseGridShape {
  const char* name;
  int width, height;
  bool bigEndian;
};
const CoarseGridShape& ShapeOf(CoarseGrid grid);

constexpr int kCoarseTileSize = 120;

// Reads a grid: rows north to south, each west to east. FileError naming the
// file, its size and the size expected when it is shorter than the grid
// (longer files are read for their first rows). For small SRTM30 tiles the
// corner comes from the name; a misnamed one shows name + " is not named
// correctly! (lat)" (or "(lon)") and gives false, the read going on.
bool ReadCoarseGrid(CoarseGrid grid, const std::filesystem::path& path, TSrtm3File& record, Feedback& fb);

// Shows a grid that was read: GridWidth and GridHeight, the elevation
// statistics (large grids: negative samples become 0), the viewer's grid a
// copy one column and one row larger.
void ShowCoarseGrid(CoarseGrid grid, TSrtm3File& record, MeshState& mesh, Feedback& fb);

// Writes a 120 x 120 tile little-endian, row by row; replaced whole.
void WriteSmallSrtm30File(const std::filesystem::path& path, const TSmallSrtm30File& tile, Feedback& fb);

// "S61W180.s30": the tile name of a south-west corner with its extension.
std::string CoarseTileName(int lon, int lat, const std::string& extension);

// Cuts a large SRTM30 grid (north-west corner lon, lat) into its 30 x 60
// tiles of 120 x 120 samples, north to south and west to east, as ".s30"
// files in `folder`.
void CutSrtm30Tiles(const TBigSrtm30File& big, const std::filesystem::path& folder, Feedback& fb);

}  // namespace tessaret
