// Elevations of any raster GDAL reads (GeoTIFF, SRTM-1 tiles, tiles of
// other global models, netCDF) cut and resampled into SRTM-3 tiles, so that
// every operation on tiles can use them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

enum class TileLayout {
  LatitudeFolders,  // DIR\N41\N41E000.hgt, as HgtTileName names it
  Flat,             // DIR\N41E000.hgt, where the projections look
};

struct DemImport {
  std::string source;     // the raster, any form GDAL opens
  std::string tileDir;    // the tile folder (a Windows-style or native path)
  TileLayout layout = TileLayout::LatitudeFolders;
  std::string resampling = "nearest";  // nearest, bilinear, cubic, average
  std::string sourceSrs;  // for a raster that does not say where it lies
  int band = 1;
};

// "latitude-folders" or "flat"; UsageError otherwise.
TileLayout ParseTileLayout(const std::string& text);

// Writes one 1201 x 1201 tile for every whole degree the raster covers that
// holds data: posts on the 3-arc-second lattice of WGS 84, -32768 where the
// raster has no data, elevations rounded to whole metres. Gives the tiles
// written (their paths). A tile already in the folder keeps its samples
// where the raster has no data and is replaced whole (old or new, never
// half-written). FileError for a source
// GDAL cannot open; UsageError for a source that does not say where it lies
// (give sourceSrs) or a band it has not.
std::vector<std::filesystem::path> ImportDem(const DemImport& import, const Paths& paths, Feedback& fb);

}  // namespace tessaret
