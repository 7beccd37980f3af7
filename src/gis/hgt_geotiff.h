// An SRTM-3 tile as a georeferenced raster: WGS 84 longitude and latitude,
// 3-arc-second posts at cell centres, -32768 no data.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "gis/geo_raster.h"

namespace tessaret {

// Reads the tile (its corner from its name) and gives the raster. FileError
// for a file of no tile shape; UsageError for a misnamed one.
GeoRaster HgtRaster(const std::filesystem::path& tile, Feedback& fb);

}  // namespace tessaret
