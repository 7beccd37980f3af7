// "Open .hgt": one tile read with its elevation statistics and shown as a
// 1201 x 1201 JPEG picture in false colours beside the tile.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "viewer/elevation_colour.h"

namespace tessaret {

// Reads a tile into a 1201 x 1201 grid (voids -32768), 128 rows a block,
// logging "AmtTransferred: " + bytes for each block. Sets HighestElevation
// and LowestElevation from the first sample (a void first sample starts the
// lowest at 0 and logs "LOWEST ELEVATION MIGHT BE INACCURATE!"), then from
// every other non-void sample; logs "highest: ... lowest: ...".
TSrtmGrid ReadTileAsPicture(MeshState& mesh, const std::filesystem::path& tile, Feedback& fb);

// The tile's picture: pixel (x, y) the colour of grid[x][y]; logs
// "DrawSrtmImage...", the overall bar counts columns (maximum 1200).
std::vector<uint8_t> DrawTileImage(const TSrtmGrid& grid, const Palette& palette, int lowest, int highest,
                                   Feedback& fb);

// The picture's path: the tile's path with its last three characters
// replaced by "jpg" (N41E000.hgt gives N41E000.jpg).
std::filesystem::path TilePicturePath(const std::filesystem::path& tile);

// ReadTileAsPicture, then the picture saved as a JPEG of quality 90; returns
// the picture's path.
std::filesystem::path OpenHgtFile(MeshState& mesh, const std::filesystem::path& tile, const Palette& palette,
                                  Feedback& fb);

}  // namespace tessaret
