// Land-use and forest rasters of one byte per 30 arc-second cell: the
// world image ("goge2_0ll.img", 21600 rows of 43200 bytes, row 0 at 90 N,
// column 0 at 180 W), its 1 x 1 degree tiles (".fdd", 120 rows of 120
// bytes, row 0 north) and the conversion of two-byte rasters to one byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"

namespace tessaret {

// The shape of the world raster in tiles; the real one by default, smaller
// ones for tests. Tile row t is latitude 89 - t, tile column u longitude
// -180 + u.
struct LandUseLayout {
  int tileSize = 120;
  int tilesX = 360;
  int tilesY = 180;
  int columns() const { return tileSize * tilesX; }
  int rows() const { return tileSize * tilesY; }
  uint64_t bytes() const { return uint64_t(columns()) * uint64_t(rows()); }
};

// One tile: the layout of an SRTM-3 tile with byte samples.
struct TLandCoverFile {
  int32_t width = 0, height = 0, lon = 0, lat = 0;
  TNormalGrid data;  // [column][row]
};

// "N89W180.fdd": the name of tile (t, u) of the layout.
std::string LandUseTileName(int t, int u);

// Reads the image row by row into byte grid [column][row] (one copy, no
// other buffer than a row). FileError naming the file and the sizes when it
// is shorter than the layout. Sets the statistics (100, 0) and the grid size.
TNormalGrid ReadLandUseImage(const std::filesystem::path& path, MeshState& mesh, Feedback& fb,
                             const LandUseLayout& layout = {});

// Writes every tile of the byte grid to `folder`, north row of tiles first,
// west to east; each tile replaced whole.
void CutLandUseTiles(const TNormalGrid& grid, const std::filesystem::path& folder, Feedback& fb,
                     const LandUseLayout& layout = {});
// The same tiles straight from the image, one row of tiles in memory at a
// time (about 5 MB instead of the whole image).
void CutLandUseImageTiles(const std::filesystem::path& image, const std::filesystem::path& folder, Feedback& fb,
                          const LandUseLayout& layout = {});

// Reads a tile; the corner from the name as for SRTM tiles (a misnamed one
// shows path + " is not named correctly! (lat)" or "(lon)" and gives false,
// the read going on). FileError when the file is shorter than a tile.
bool ReadLandCoverTile(const std::filesystem::path& path, TLandCoverFile& tile, Feedback& fb);
// Shows a tile: statistics (255, 0), grid size 120, the byte grid a copy one
// column and one row larger.
TNormalGrid ShowLandCoverTile(const TLandCoverFile& tile, MeshState& mesh);

// "2byte > 1byte": every 16-bit value becomes one byte (0 above 100 or
// below 0), 43200 bytes written per block of 86400; a last short block is
// padded with zeros. The output is replaced whole once complete.
void ConvertTwoByteRaster(const std::filesystem::path& input, const std::filesystem::path& output, Feedback& fb);

}  // namespace tessaret
