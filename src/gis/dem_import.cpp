/*
 * Cuts a raster into one-degree tiles of 1201 x 1201 posts. ImportDem opens the source, settles
 * its spatial reference and turns its extent into a range of whole degrees; for each degree
 * WarpTile resamples the source in memory, TilePath picks the file, and the samples are merged
 * into a tile already there. The checks on options, band and extent come before the loop, so a
 * refusal there leaves the folder untouched, while a failure inside the loop leaves the tiles
 * written before it. Built without GDAL, ImportDem just calls RequireGdal.
 */
#include "gis/dem_import.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/null_feedback.h"
#include "core/numbers.h"
#include "gis/gdal_handles.h"
#include "gis/gdal_support.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_placement.h"

#ifdef TESSARET_HAVE_GDAL
#include <gdal_utils.h>
#endif

namespace tessaret {

TileLayout ParseTileLayout(const std::string& text) {
  if (text == "latitude-folders") return TileLayout::LatitudeFolders;
  if (text == "flat") return TileLayout::Flat;
  throw UsageError("'" + text + "' is no tile layout; give latitude-folders (N41\\N41E000.hgt) or flat");
}

#ifdef TESSARET_HAVE_GDAL
namespace {

namespace fs = std::filesystem;

// One name differs from the value gdalwarp takes for -r: nearest is "near" there.
std::string WarpResampling(const std::string& r) {
  if (r == "nearest") return "near";
  if (r == "bilinear" || r == "cubic" || r == "average") return r;
  throw UsageError("'" + r + "' is no resampling for an import; give nearest, bilinear, cubic or average");
}

// Twelve decimals carry the half-post margin of WarpTile, 0.000416666667 degrees, to GDAL as text
// with an error far below a post.
std::string Num(double v) {
  char t[64];
  std::snprintf(t, sizeof t, "%.12f", v);
  return t;
}

struct Extent {
  double west, south, east, north;
};

// The raster's extent in WGS 84 longitude and latitude.
Extent GeographicExtent(GDALDatasetH ds, OGRSpatialReferenceH srs, const std::string& shown) {
  double g[6];
  if (GDALGetGeoTransform(ds, g) != CE_None)
    throw UsageError(shown + " has no georeferencing GDAL can use (no geotransform)");
  const double w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
  // All four corners are needed: in a rotated or sheared raster (g[2] or g[4] not 0) any of them
  // can hold the smallest or largest x or y.
  double xs[4] = {g[0], g[0] + w * g[1], g[0] + h * g[2], g[0] + w * g[1] + h * g[2]};
  double ys[4] = {g[3], g[3] + w * g[4], g[3] + h * g[5], g[3] + w * g[4] + h * g[5]};
  // The determinant of the pixel-to-map matrix, the signed area of one cell. A north-up raster has
  // it negative (0.1 x -0.1 = -0.01), so only zero counts as an error.
  const double area = g[1] * g[5] - g[2] * g[4];
  // This test comes first because a NaN would slip past the comparison with 0 and spoil the
  // minimum and maximum below.
  if (!std::all_of(xs, xs + 4, [](double v) { return std::isfinite(v); }) ||
      !std::all_of(ys, ys + 4, [](double v) { return std::isfinite(v); }) || !std::isfinite(area))
    throw UsageError(shown + " cannot be placed: its geotransform (" + Num(g[0]) + ", " + Num(g[1]) + ", " +
                     Num(g[2]) + ", " + Num(g[3]) + ", " + Num(g[4]) + ", " + Num(g[5]) +
                     ") gives corners that are not finite numbers; nothing was written");
  if (area == 0)
    throw UsageError(shown + " cannot be placed: its geotransform gives cells of no size (pixel size " + Num(g[1]) +
                     " x " + Num(g[5]) + "); nothing was written");
  const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
  const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
  const gdal::Srs wgs84 = gdal::SrsFrom("EPSG:4326");
  gdal::Transform to(OCTNewCoordinateTransformation(srs, wgs84.get()));
  if (!to) throw UsageError(shown + ": its spatial reference cannot be turned into longitude and latitude");
  Extent e{};
  // A straight edge in a projection can bulge in longitude and latitude, so 21 extra points along
  // each edge are transformed too, not just the corners.
  if (!OCTTransformBounds(to.get(), minX, minY, maxX, maxY, &e.west, &e.south, &e.east, &e.north, 21))
    throw UsageError(shown + ": its extent cannot be turned into longitude and latitude");
  // A little beyond the globe is the half post at its edges; more is no place.
  const bool onEarth = std::isfinite(e.west) && std::isfinite(e.east) && std::isfinite(e.south) &&
                       std::isfinite(e.north) && e.west >= -181 && e.east <= 181 && e.south >= -91 && e.north <= 91;
  if (!onEarth)
    throw UsageError(shown + " cannot be placed: its extent (" + Num(e.west) + " to " + Num(e.east) + " E, " +
                     Num(e.south) + " to " + Num(e.north) + " N) lies beyond the globe; nothing was written");
  return e;
}

// The tile's path in the layout asked for; a tile already in the folder in
// the other layout is updated where it lies, so that one place holds it.
fs::path TilePath(const DemImport& im, const Paths& paths, int lon, int lat) {
  // An empty folder gets no separator, as a leading one would turn a relative tile name into a
  // path from the root.
  std::string dir = im.tileDir;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  const std::string path = dir + (im.layout == TileLayout::Flat ? HgtFileName(lon, lat) : HgtTileName(lon, lat));
  return FindTileFile(paths, path).value_or(paths.native(path));
}

// The tile of (lon, lat) warped from the source; false when it holds no data.
bool WarpTile(GDALDatasetH src, const DemImport& im, int lon, int lat, std::vector<int16_t>& out,
              const std::string& shown) {
  // Half a post in degrees. GDAL places samples at cell centres, so the window reaches half a cell
  // beyond the degree on each side: 1201 cells of 1/1200 degree. For longitude 0 it runs from
  // -0.000416666667 to 1.000416666667, which puts column 0 on 0 and column 1200 on 1.
  constexpr double h = 0.5 / 1200;
  // The -dstnodata value must equal kVoid, since cells the source does not cover are filled with
  // it and are recognised by it below. "-et 0" has every cell transformed exactly instead of
  // interpolated between transformed points.
  std::vector<std::string> args{"-of", "MEM", "-t_srs", "EPSG:4326", "-te", Num(lon - h), Num(lat - h),
                                Num(lon + 1 + h), Num(lat + 1 + h), "-ts", "1201", "1201", "-r",
                                WarpResampling(im.resampling), "-ot", "Int16", "-dstnodata", "-32768", "-et", "0"};
  if (!im.sourceSrs.empty()) args.insert(args.end(), {"-s_srs", im.sourceSrs});
  // The pointers lead into the strings of args, so args must not change from here until GDAL has
  // parsed them; the null ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gdal::ErrorCatcher errors;
  GDALWarpAppOptions* options = GDALWarpAppOptionsNew(argv.data(), nullptr);
  if (!options) throw UsageError("GDAL does not take the warp of " + shown + ": " + gdal::Reason(errors, "?"));
  int usage = 0;
  GDALDatasetH in[1] = {src};
  gdal::Dataset warped(GDALWarp("", nullptr, 1, in, options, &usage));
  // Freed before the result is checked, so that the throw below leaks nothing.
  GDALWarpAppOptionsFree(options);
  if (!warped) throw FileError("read", shown, gdal::Reason(errors, "GDAL could not resample it"));
  // The read fills kHgtSize cells each way without scaling, which holds as long as kHgtSize is the
  // 1201 passed to -ts.
  out.assign(std::size_t(kHgtSize) * kHgtSize, kVoid);
  if (GDALRasterIO(GDALGetRasterBand(warped.get(), 1), GF_Read, 0, 0, kHgtSize, kHgtSize, out.data(), kHgtSize,
                   kHgtSize, GDT_Int16, 0, 0) != CE_None)
    throw FileError("read", shown, gdal::Reason(errors, "GDAL could not read the resampled tile"));
  // A tile of voids alone gives false, and ImportDem then neither creates nor touches a file for
  // that degree.
  return std::any_of(out.begin(), out.end(), [](int16_t v) { return v != kVoid; });
}

}  // namespace

std::vector<fs::path> ImportDem(const DemImport& im, const Paths& paths, Feedback& fb) {
  const fs::path source = paths.native(im.source);
  const std::string shown = source.string();
  // Called for its exception alone: a wrong name is refused before the source is opened, not at
  // the first warp.
  WarpResampling(im.resampling);
  gdal::ErrorCatcher errors;
  gdal::Dataset ds(GDALOpenEx(source.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!ds) throw FileError("open", shown, gdal::Reason(errors, "GDAL reads no raster from it"));
  if (im.band < 1 || im.band > GDALGetRasterCount(ds.get()))
    throw UsageError(shown + " has " + IntToStr(GDALGetRasterCount(ds.get())) + " band(s), not a band " +
                     IntToStr(im.band));
  // srs is a borrowed pointer, into `given` or into the dataset, so both must outlive its use and
  // srs itself must not be freed.
  gdal::Srs given;
  OGRSpatialReferenceH srs = nullptr;
  if (!im.sourceSrs.empty()) {
    given = gdal::SrsFrom(im.sourceSrs);
    srs = given.get();
  } else {
    srs = GDALGetSpatialRef(ds.get());
    if (!srs) throw UsageError(shown + " does not say where it lies (no spatial reference); give --source-srs, "
                                        "for instance --source-srs=EPSG:4326");
  }
  const Extent e = GeographicExtent(ds.get(), srs, shown);
  gdal::Dataset oneBand;  // the band asked for, as a raster of its own
  // WarpTile reads band 1 of what it warps, so another band is first made the sole band of a
  // virtual raster. That raster draws on ds; being declared later, oneBand is closed before it.
  if (im.band != 1) {
    std::string b = IntToStr(im.band);
    char* argv[] = {const_cast<char*>("-of"), const_cast<char*>("VRT"), const_cast<char*>("-b"), b.data(), nullptr};
    GDALTranslateOptions* options = GDALTranslateOptionsNew(argv, nullptr);
    oneBand.reset(GDALTranslate("", ds.get(), options, nullptr));
    GDALTranslateOptionsFree(options);
    if (!oneBand) throw FileError("read", shown, gdal::Reason(errors, "GDAL could not take band " + b));
  }
  GDALDatasetH src = oneBand ? oneBand.get() : ds.get();
  fb.log("Importing " + shown);
  // A degree whose only data would be its edge post (the raster ends there,
  // as a tile's extent does half a post beyond its edge) is left out.
  constexpr double kEdge = 1.0 / 1200;
  // For a raster that is itself the tile of longitude 0, e.west is -0.000417 and e.east 1.000417.
  // Moved inward by a post they become 0.000417 and 0.999583, so west and east are both 0 and the
  // neighbours on either side stay out. The limits 179 and 89 follow from naming a tile by its
  // south-west corner.
  const int west = std::max(-180, int(std::floor(e.west + kEdge)));
  const int east = std::min(179, int(std::ceil(e.east - kEdge)) - 1);
  const int south = std::max(-90, int(std::floor(e.south + kEdge)));
  const int north = std::min(89, int(std::ceil(e.north - kEdge)) - 1);
  std::vector<fs::path> written;
  // Happens when a narrow raster straddles a degree line: 0.9995 to 1.0005 E gives west 1 and east
  // 0.
  if (west > east || south > north)
    throw UsageError("no tile lies in " + shown + ": it covers " + Num(e.west) + " to " + Num(e.east) + " E, " +
                     Num(e.south) + " to " + Num(e.north) +
                     " N, less than the inside of any degree; nothing was written");
  fb.stage((east - west + 1) * (north - south + 1));
  int done = 0;
  std::vector<int16_t> samples;
  NullFeedback quiet;
  for (int lat = north; lat >= south; --lat)
    for (int lon = west; lon <= east; ++lon) {
      if (WarpTile(src, im, lon, lat, samples, shown)) {
        const fs::path out = TilePath(im, paths, lon, lat);
        TSrtm3File tile;
        tile.data.resize(kHgtSize, kHgtSize, kVoid);
        // A tile already there keeps its samples where the raster has none.
        std::error_code ec;
        // With the error code, a path that cannot be examined counts as no tile instead of
        // throwing.
        const bool merge = fs::is_regular_file(out, ec);
        if (merge) ReadSrtm3File(out, tile, quiet);
        // Set after the read, so that size and corner are those of the degree being written
        // whatever the reader left there.
        tile.width = tile.height = kHgtSize;
        tile.lon = lon;
        tile.lat = lat;
        for (int r = 0; r < kHgtSize; ++r)
          for (int c = 0; c < kHgtSize; ++c) {
            // The samples run row by row while tile.data is indexed column first. A raster value
            // replaces the old one and a void leaves it: over an old 120, a new 95 gives 95 and a
            // void keeps 120.
            const int16_t v = samples[std::size_t(r) * kHgtSize + c];
            if (v != kVoid || !merge) tile.data[c][r] = v;
          }
        // An existing folder is no error here; the call also resets what is_regular_file may have
        // left in ec.
        fs::create_directories(out.parent_path(), ec);
        if (ec) throw FileError("create", out.parent_path().string(), ec.message());
        WriteSrtm3File(out, tile, quiet);
        fb.log((merge ? "tile updated: " : "tile written: ") + out.string());
        written.push_back(out);
      }
      // Degrees without data count too, so the progress reaches the total given to stage, and
      // `done` serves as the number of degrees in the message below.
      fb.stagePosition(++done);
    }
  fb.stagePosition(0);
  fb.log(IntToStr(int64_t(written.size())) + " tiles written");
  if (written.empty())
    throw UsageError(shown + " holds no elevation in any of its " + IntToStr(done) +
                     " degrees (every post is no data); nothing was written");
  return written;
}
#else
std::vector<std::filesystem::path> ImportDem(const DemImport&, const Paths&, Feedback&) {
  RequireGdal("import-dem");
  return {};
}
#endif

}  // namespace tessaret
