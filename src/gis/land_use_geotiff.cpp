/*
 * Wraps one land-use tile as a single-band raster of bytes without a no-data value.
 */
#include "gis/land_use_geotiff.h"

#include "core/errors.h"
#include "worlddata/land_use_tiles.h"

namespace tessaret {

GeoRaster LandUseRaster(const std::filesystem::path& path, Feedback& fb) {
  TLandCoverFile tile;
  if (!ReadLandCoverTile(path, tile, fb))
    throw UsageError(path.string() + " is not named as a tile (N41E000.fdd); its corner is unknown");
  GeoRaster r;
  r.width = tile.width;
  r.height = tile.height;
  std::vector<uint8_t> values = RowMajorValues<uint8_t>(tile.data, r.width, r.height);
  // Cells fill the degree without a shared edge, so 120 cells give 1/120 and the corner needs no
  // half-step shift.
  const double step = 1.0 / r.width;
  r.srs = "EPSG:4326";
  r.geoTransform = {double(tile.lon), step, 0, tile.lat + 1.0, 0, -step};
  r.bands.push_back({"land use", "", std::move(values), std::nullopt});
  return r;
}

}  // namespace tessaret
