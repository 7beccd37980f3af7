// Finding the tiles of an area in the SRTM folder and placing their samples
// into one full-resolution grid.
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/paths.h"
#include "srtm/tile_area.h"

namespace tessaret {

// The box of signed degrees that a lettered box stands for.
AreaBox ToAreaBox(const LetterBox& box);

// SRTMPath + "N41E000.hgt" (the flat layout).
std::string FlatTilePath(const Paths& paths, int lon, int lat);
// SRTMPath + "N41\N41E000.hgt" (one sub-folder per latitude).
std::string LayeredTilePath(const Paths& paths, int lon, int lat);

// Logs "Processing file: " + the file name; a missing tile is logged as
// path + " does not exist! Filling with 0." and gives false.
bool AnnounceTile(const Paths& paths, const std::string& windowsPath, Feedback& fb);

// Places every tile of `area` into `grid` at full resolution, 1200 posts per
// degree: tile rows from the south (outer), west to east (inner); all 1201
// rows and columns of a tile are placed, so later tiles overwrite the edges
// they share with earlier ones. Rows are read one at a time; rows a short
// file lacks stay as they are.
void PlaceAreaTiles(TSrtmGrid& grid, const AreaBox& area, const Paths& paths, Feedback& fb);

// Copies the rows of one tile file into grid[x0 + c][y0 + r] for
// r < rows, c < columns (up to 1201 each), reading one row at a time.
void PlaceTileRows(const std::filesystem::path& file, TSrtmGrid& grid, int x0,
                   int y0, int rows, int columns);

}  // namespace tessaret
