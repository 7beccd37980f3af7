// A land-use or forest tile (".fdd", 120 x 120 cells of 30 arc-seconds) as
// a georeferenced raster: WGS 84 longitude and latitude, one byte a cell.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "gis/geo_raster.h"

namespace tessaret {

// Reads the tile (its corner from its name) and gives the raster: cell
// (c, r) spans lon + c/120 .. lon + (c + 1)/120 from the north edge lat + 1
// down. FileError for a file shorter than a tile; UsageError for a misnamed one.
GeoRaster LandUseRaster(const std::filesystem::path& tile, Feedback& fb);

}  // namespace tessaret
