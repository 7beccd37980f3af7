// Reading rasters back through GDAL and asking GDAL's and PROJ's own tools,
// the oracles of the GIS tests.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/run_program.h"

namespace tessaret::testing {

struct ReadBackRaster {
  int width = 0, height = 0, bands = 0;
  std::array<double, 6> geoTransform{};
  std::string wkt;
  int gcpCount = 0;
  std::vector<std::vector<int64_t>> values;  // per band, rows from the north
  std::vector<bool> hasNoData;
  std::vector<double> noData;
  std::vector<std::string> units;
};

// The raster as GDAL reads it; fails the test when GDAL cannot.
ReadBackRaster ReadThroughGdal(const std::filesystem::path& path);

// Whether the spatial reference `wkt` is the one PROJ `definition` gives.
bool SameSpatialReference(const std::string& wkt, const std::string& definition);

// The folder of the real tiles (TESSARET_REAL_DATA, else the shared one).
std::filesystem::path RealDataDir();

// True when the outside program is on the PATH.
bool HaveTool(const std::string& name);

// Runs an outside tool; fails the test unless it ends 0; gives its output.
std::string RunTool(const std::vector<std::string>& args);

// Where GDAL puts pixel position (pixel, line) of a raster located by
// control points (a polynomial of order 2 through them), in their reference.
std::pair<double, double> ControlPointLocation(const std::filesystem::path& path, double pixel, double line);

// gdallocationinfo -valonly -wgs84 FILE lon lat, as a number; fails the
// test for a place off the file.
int64_t ValueAt(const std::filesystem::path& file, double lon, double lat);

}  // namespace tessaret::testing
