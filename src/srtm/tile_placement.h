// Finding the tiles of an area in the SRTM folder and placing their samples
// into one full-resolution grid.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/paths.h"
#include "srtm/tile_area.h"

namespace tessaret {

// The box of signed degrees that a lettered box stands for (either bound of
// a pair may be given first). UsageError, before anything is read, for a
// bound that names no tile of the globe and for a box that runs across the
// 180 degree meridian (left bound east, right bound west, the short way
// round across 180 degrees).
AreaBox ToAreaBox(const LetterBox& box);

// SRTMPath + "N41E000.hgt" (the flat layout).
std::string FlatTilePath(const Paths& paths, int lon, int lat);
// SRTMPath + "N41\N41E000.hgt" (one sub-folder per latitude).
std::string LayeredTilePath(const Paths& paths, int lon, int lat);

// The one way a tile file is found: the native path of `windowsPath` with
// every component matched without regard to case, if it is a file; else the
// same tile in the other layout (flat "DIR\N41E000.hgt" or one folder per
// latitude "DIR\N41\N41E000.hgt"), so that every projection reads both.
std::optional<std::filesystem::path> FindTileFile(const Paths& paths, const std::string& windowsPath);

// The (lon, lat) of every tile of `box`: rows from the north or from the
// south (outer), west to east within a row (inner).
enum class TileRows { FromNorth, FromSouth };
std::vector<std::pair<int, int>> BoxTiles(const AreaBox& box, TileRows order);

// The tiles an operation reads, looked for before anything is allocated.
// UsageError naming the SRTM folder and the tiles when none of them exists.
class TileSearch {
 public:
  TileSearch(const Paths& paths, std::vector<std::string> tilePaths);
  // Logs "Processing file: " + the file name; a missing tile is logged as
  // path + " does not exist! Filling with 0." and gives nullopt.
  std::optional<std::filesystem::path> announce(const std::string& tilePath, Feedback& fb);
  int missing() const { return missing_; }
  // "N of M tiles were missing and filled with 0." when any was missing.
  void logSummary(Feedback& fb) const;

 private:
  const Paths& paths_;
  std::size_t total_;
  int missing_ = 0;
};

// The tile paths (flat layout) of BoxTiles(box, order).
std::vector<std::string> FlatBoxTilePaths(const Paths& paths, const AreaBox& box, TileRows order);

// Places every tile of `area` into `grid` at full resolution, 1200 posts per
// degree: tile rows from the south (outer), west to east (inner); all 1201
// rows and columns of a tile are placed, so later tiles overwrite the edges
// they share with earlier ones.
void PlaceAreaTiles(TSrtmGrid& grid, const AreaBox& area, TileSearch& tiles, const Paths& paths, Feedback& fb);

// Copies the rows of one tile file into grid[x0 + c][y0 + r] for
// r < rows, c < columns (up to 1201 each), reading one row at a time.
// FileError, with nothing placed, when the file is no tile.
void PlaceTileRows(const std::filesystem::path& file, TSrtmGrid& grid, int x0,
                   int y0, int rows, int columns);

}  // namespace tessaret
