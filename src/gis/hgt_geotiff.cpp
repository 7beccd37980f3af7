/*
 * Wraps one elevation tile as a single-band raster whose posts are cell centres.
 */
#include "gis/hgt_geotiff.h"

#include "core/errors.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

GeoRaster HgtRaster(const std::filesystem::path& path, Feedback& fb) {
  TSrtm3File tile;
  if (!ReadSrtm3File(path, tile, fb))
    throw UsageError(path.string() + " is not named as a tile (N41E000.hgt); its corner is unknown");
  GeoRaster r;
  r.width = tile.width;
  r.height = tile.height;
  std::vector<int16_t> values = RowMajorValues<int16_t>(tile.data, r.width, r.height);
  // Posts lie on both edges of the degree: 1201 posts have 1200 gaps. The corner below is
  // therefore half a step outside.
  const double step = 1.0 / (r.width - 1);
  r.srs = "EPSG:4326";
  r.geoTransform = {tile.lon - step / 2, step, 0, tile.lat + 1 + step / 2, 0, -step};
  r.bands.push_back({"elevation", "m", std::move(values), double(kVoid)});
  return r;
}

}  // namespace tessaret
