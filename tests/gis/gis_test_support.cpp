/*
 * Reads rasters through GDAL's C interface and runs outside programs, so that tests can compare an
 * export with an independent reading. The reader copies a dataset into plain vectors and closes
 * it, leaving no GDAL handle with the caller. In a build without GDAL the three functions that
 * need it give empty or false results, so tests have to skip before they rely on them. Looking up
 * a value goes through the tool runner, which searches PATH the same way as the check that a tool
 * is there.
 */
#include "gis/gis_test_support.h"

#ifdef TESSARET_HAVE_GDAL
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_srs_api.h>
#endif
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tessaret::testing {

#ifdef TESSARET_HAVE_GDAL
ReadBackRaster ReadThroughGdal(const std::filesystem::path& path) {
  GDALAllRegister();
  ReadBackRaster r;
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(ds, nullptr) << path;
  // EXPECT_NE records the failure but does not leave the function, so the empty raster is returned
  // here before a null handle is used.
  if (!ds) return r;
  r.width = GDALGetRasterXSize(ds);
  r.height = GDALGetRasterYSize(ds);
  r.bands = GDALGetRasterCount(ds);
  GDALGetGeoTransform(ds, r.geoTransform.data());
  r.gcpCount = GDALGetGCPCount(ds);
  // A raster located by control points keeps its reference with those points, not in the ordinary
  // projection.
  r.wkt = r.gcpCount > 0 ? GDALGetGCPProjection(ds) : GDALGetProjectionRef(ds);
  for (int b = 1; b <= r.bands; ++b) {
    GDALRasterBandH band = GDALGetRasterBand(ds, b);
    // Doubles hold 16-bit elevations and 32-bit ids exactly, so one buffer type serves both before
    // the values become int64_t.
    std::vector<double> buf(std::size_t(r.width) * r.height);
    EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, r.width, r.height, buf.data(), r.width, r.height, GDT_Float64, 0, 0),
              CE_None);
    r.values.emplace_back(buf.begin(), buf.end());
    int has = 0;
    r.noData.push_back(GDALGetRasterNoDataValue(band, &has));
    r.hasNoData.push_back(has != 0);
    r.units.push_back(GDALGetRasterUnitType(band));
  }
  GDALClose(ds);
  return r;
}

// Both read as GDAL reads any definition; the same when a few places of
// the globe near the origin land on the same coordinates in both.
bool SameSpatialReference(const std::string& wkt, const std::string& definition) {
  OGRSpatialReferenceH a = OSRNewSpatialReference(nullptr), b = OSRNewSpatialReference(nullptr);
  OGRSpatialReferenceH geo = OSRNewSpatialReference(nullptr);
  bool same = OSRSetFromUserInput(a, wkt.c_str()) == OGRERR_NONE &&
              OSRSetFromUserInput(b, definition.c_str()) == OGRERR_NONE && OSRIsProjected(a) == OSRIsProjected(b);
  // Without this, GDAL 3 takes EPSG:4326 latitude first, while the points below are passed as
  // longitude, latitude.
  for (auto h : {a, b, geo}) OSRSetAxisMappingStrategy(h, OAMS_TRADITIONAL_GIS_ORDER);
  if (same) {
    OSRCopyGeogCSFrom(geo, b);
    OGRCoordinateTransformationH ta = OCTNewCoordinateTransformation(geo, a);
    OGRCoordinateTransformationH tb = OCTNewCoordinateTransformation(geo, b);
    same = ta && tb;
    double lon0 = 0, lat0 = 0;
    if (same) {
      double x[1] = {0}, y[1] = {0};
      OGRCoordinateTransformationH back = OCTNewCoordinateTransformation(b, geo);
      // Takes the projected origin back to degrees, so the samples fall where the projection is
      // meant to be used: +lat_0=35 +lon_0=126 gives 126, 35. A geographic definition keeps 0, 0.
      if (back && OSRIsProjected(b)) OCTTransform(back, 1, x, y, nullptr);
      if (back) OCTDestroyCoordinateTransformation(back);
      lon0 = x[0];
      lat0 = y[0];
    }
    for (double d : {0.0, 0.7, -1.3}) {
      if (!same) break;
      // About 126, 35 the step 0.7 samples 126.7, 34.65. The centre alone would not do, as
      // projections that differ only in their ellipsoid agree there.
      double xa[1] = {lon0 + d}, ya[1] = {lat0 - d / 2}, xb[1] = {lon0 + d}, yb[1] = {lat0 - d / 2};
      same = OCTTransform(ta, 1, xa, ya, nullptr) && OCTTransform(tb, 1, xb, yb, nullptr) &&
             std::fabs(xa[0] - xb[0]) < 1e-6 && std::fabs(ya[0] - yb[0]) < 1e-6;
    }
    if (ta) OCTDestroyCoordinateTransformation(ta);
    if (tb) OCTDestroyCoordinateTransformation(tb);
  }
  for (auto h : {a, b, geo}) OSRDestroySpatialReference(h);
  return same;
}

std::pair<double, double> ControlPointLocation(const std::filesystem::path& path, double pixel, double line) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(ds, nullptr) << path;
  if (!ds) return {};
  void* t = GDALCreateGCPTransformer(GDALGetGCPCount(ds), GDALGetGCPs(ds), 2, FALSE);
  EXPECT_NE(t, nullptr);
  double x = pixel, y = line, z = 0;
  int ok = 0;
  // FALSE asks for pixel to ground, and the result overwrites x and y. Without a transformer ok
  // stays 0 and the last expectation fails.
  if (t) GDALGCPTransform(t, FALSE, 1, &x, &y, &z, &ok);
  if (t) GDALDestroyGCPTransformer(t);
  GDALClose(ds);
  EXPECT_TRUE(ok);
  return {x, y};
}
#else
std::pair<double, double> ControlPointLocation(const std::filesystem::path&, double, double) { return {}; }
ReadBackRaster ReadThroughGdal(const std::filesystem::path&) { return {}; }
bool SameSpatialReference(const std::string&, const std::string&) { return false; }
#endif

namespace {
// The program's path found along PATH; empty when it is not there.
std::string ToolPath(const std::string& name) {
  // A name with a slash is taken as a path and returned unchecked, so HaveTool says true for it
  // even when no such file exists.
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}
}  // namespace

std::filesystem::path RealDataDir() {
  const char* env = std::getenv("TESSARET_REAL_DATA");
  return env ? env : "/work/shared/data";
}

bool HaveTool(const std::string& name) { return !ToolPath(name).empty(); }

std::string RunTool(const std::vector<std::string>& args) {
  std::vector<std::string> full = args;
  // Needs at least the program's name in args. The failure message below still shows the name as
  // the caller gave it.
  full[0] = ToolPath(args[0]);
  const ProgramResult r = RunProgram(full);
  std::string shown;
  for (const auto& a : args) shown += a + " ";
  EXPECT_EQ(r.exitStatus, 0) << shown << "\n" << r.err;
  return r.out;
}

int64_t ValueAt(const std::filesystem::path& file, double lon, double lat) {
  std::ostringstream x, y;
  // The default six digits would turn -70.9691667 into -70.9692 and could move the look-up off the
  // intended post.
  x.precision(12);
  y.precision(12);
  x << lon;
  y << lat;
  const std::string out =
      RunTool({"gdallocationinfo", "-valonly", "-wgs84", file.string(), x.str(), y.str()});
  EXPECT_FALSE(out.empty()) << lon << ", " << lat << " is off " << file;
  // Parsing stops at the first character that is no digit, so with several bands, printed one to a
  // line, the first band's value is returned.
  return std::strtoll(out.c_str(), nullptr, 10);
}

}  // namespace tessaret::testing
