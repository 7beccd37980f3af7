// A raster with its place on the earth, as the GeoTIFF writer takes it:
// bands of values in rows from the north, and either an affine grid in a
// spatial reference or ground control points.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tessaret {

// A pixel/line position (pixel centres at .5) and the point it lies on.
struct ControlPoint {
  double pixel = 0, line = 0;
  double x = 0, y = 0;  // longitude and latitude, or projected metres
};

struct GeoBand {
  std::string description;
  std::string unit;  // "m", "ft", "" for ids
  // Row-major, width x height, row 0 on the north.
  std::variant<std::vector<int16_t>, std::vector<uint32_t>, std::vector<uint8_t>> values;
  std::optional<double> noData;
};

struct GeoRaster {
  int width = 0, height = 0;
  // Spatial reference in any form GDAL takes ("EPSG:4326", a PROJ string);
  // empty for none.
  std::string srs;
  // The affine grid: x = g[0] + pixel g[1] + line g[2], y = g[3] + pixel g[4]
  // + line g[5], at pixel corners; unused when `controlPoints` is not empty.
  std::array<double, 6> geoTransform{0, 1, 0, 0, 0, -1};
  std::vector<ControlPoint> controlPoints;  // in `srs`
  std::vector<std::pair<std::string, std::string>> metadata;
  std::vector<GeoBand> bands;
};

// The values of a grid indexed [column][row], row 0 on the north, in the
// row-major order of a band.
template <class Value, class Grid>
std::vector<Value> RowMajorValues(const Grid& grid, int width, int height) {
  std::vector<Value> values(std::size_t(width) * std::size_t(height));
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) values[std::size_t(y) * std::size_t(width) + std::size_t(x)] = grid.at(x, y);
  return values;
}

// Writes `raster` as a GeoTIFF (tiled, deflate), beside `path` first and
// then renamed over it, so `path` is the old file or the complete new one.
// UsageError without GDAL; FileError naming the path and GDAL's reason.
void WriteGeoTiff(const std::filesystem::path& path, const GeoRaster& raster);

// The world file (path with the extension ".tfw": the six numbers of the
// grid, at the centre of the first pixel) and the ".prj" beside it (the
// spatial reference as ESRI WKT), for programs that read no GeoTIFF tags.
// UsageError for a raster located by control points, which has no grid.
void WriteWorldFiles(const std::filesystem::path& path, const GeoRaster& raster);

}  // namespace tessaret
