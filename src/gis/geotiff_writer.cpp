// The one writer of GeoTIFF files.
#include <unistd.h>

#include <system_error>

#include <cstdio>

#include "core/errors.h"
#include "core/file_io.h"
#include "gis/gdal_handles.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"

namespace tessaret {

#ifdef TESSARET_HAVE_GDAL
namespace {

namespace fs = std::filesystem;

// The type of the values in memory; the file's own type comes from CommonType and may be wider.
GDALDataType TypeOf(const GeoBand& b) {
  if (std::holds_alternative<std::vector<int16_t>>(b.values)) return GDT_Int16;
  if (std::holds_alternative<std::vector<uint32_t>>(b.values)) return GDT_UInt32;
  return GDT_Byte;
}

std::size_t CountOf(const GeoBand& b) {
  return std::visit([](const auto& v) { return v.size(); }, b.values);
}

// The temporary file beside the target, removed unless it was renamed.
struct Beside {
  fs::path path;
  // Set once the rename has succeeded, so every exception before that removes the temporary file.
  bool kept = false;
  // The error code keeps the removal from throwing while another exception is already under way.
  ~Beside() {
    if (!kept) {
      std::error_code ec;
      fs::remove(path, ec);
    }
  }
};

// Must run before the rest: CommonType reads bands[0], and WriteBands hands GDAL a bare pointer
// from which width x height values are read, so a short band would be read past its end.
void CheckShape(const GeoRaster& r, const fs::path& path) {
  if (r.width <= 0 || r.height <= 0 || r.bands.empty())
    throw UsageError("nothing to write to " + path.string() + ": the raster is empty");
  const std::size_t n = std::size_t(r.width) * std::size_t(r.height);
  for (const auto& b : r.bands)
    if (CountOf(b) != n) throw std::logic_error("a band of " + path.string() + " does not fit the raster");
}

// A GeoTIFF stores all its bands in one type. Int16 elevations with uint32 texture ids give Int32,
// while bands that agree keep their type.
GDALDataType CommonType(const GeoRaster& r) {
  GDALDataType type = TypeOf(r.bands[0]);
  for (const auto& b : r.bands)
    if (TypeOf(b) != type) return GDT_Int32;  // holds int16 and every texture id in use
  return type;
}

void WriteBands(GDALDatasetH ds, const GeoRaster& r, const gdal::ErrorCatcher& errors, const fs::path& path) {
  for (std::size_t i = 0; i < r.bands.size(); ++i) {
    const GeoBand& b = r.bands[i];
    GDALRasterBandH band = GDALGetRasterBand(ds, int(i) + 1);
    if (!b.description.empty()) GDALSetDescription(band, b.description.c_str());
    if (!b.unit.empty()) GDALSetRasterUnitType(band, b.unit.c_str());
    if (b.noData) GDALSetRasterNoDataValue(band, *b.noData);
    const CPLErr err = std::visit(
        [&](const auto& v) {
          using T = typename std::decay_t<decltype(v)>::value_type;
          // Describes the buffer, not the file; GDAL converts when the two differ, as for int16
          // values going into an Int32 band.
          const GDALDataType t = std::is_same_v<T, int16_t> ? GDT_Int16 : std::is_same_v<T, uint32_t> ? GDT_UInt32 : GDT_Byte;
          // GDALRasterIO takes one non-const pointer for reading and writing; with GF_Write the
          // values are only read, so the cast changes nothing.
          return GDALRasterIO(band, GF_Write, 0, 0, r.width, r.height, const_cast<T*>(v.data()), r.width, r.height, t,
                              0, 0);
        },
        b.values);
    if (err != CE_None) throw FileError("write", path.string(), gdal::Reason(errors, "GDAL could not write the band"));
  }
}

void Georeference(GDALDatasetH ds, const GeoRaster& r, const gdal::ErrorCatcher& errors, const fs::path& path) {
  // The temporary reference lives to the end of the full expression, long enough for WktOf to read
  // it.
  const std::string wkt = r.srs.empty() ? std::string() : gdal::WktOf(gdal::SrsFrom(r.srs).get());
  if (r.controlPoints.empty()) {
    double g[6];
    std::copy(r.geoTransform.begin(), r.geoTransform.end(), g);
    if (GDALSetGeoTransform(ds, g) != CE_None || (!wkt.empty() && GDALSetProjection(ds, wkt.c_str()) != CE_None))
      throw FileError("write", path.string(), gdal::Reason(errors, "GDAL could not store the georeferencing"));
    return;
  }
  std::vector<GDAL_GCP> gcps(r.controlPoints.size());
  // Sized in advance, because the control points keep pointers into these strings until
  // GDALSetGCPs has run; growing the vector could move them.
  std::vector<std::string> ids(gcps.size());
  for (std::size_t i = 0; i < gcps.size(); ++i) {
    ids[i] = std::to_string(i + 1);
    const ControlPoint& c = r.controlPoints[i];
    gcps[i] = GDAL_GCP{const_cast<char*>(ids[i].c_str()), const_cast<char*>(""), c.pixel, c.line, c.x, c.y, 0};
  }
  if (GDALSetGCPs(ds, int(gcps.size()), gcps.data(), wkt.c_str()) != CE_None)
    throw FileError("write", path.string(), gdal::Reason(errors, "GDAL could not store the control points"));
}

}  // namespace

void WriteGeoTiff(const fs::path& path, const GeoRaster& r) {
  CheckShape(r, path);
  // Declared outside the dataset's block, so that it still listens while the dataset closes.
  gdal::ErrorCatcher errors;
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  if (!driver) throw FileError("create", path.string(), "this GDAL has no GeoTIFF driver");
  // The name is taken new (never a link or a file already there); GDAL then
  // writes into that empty file.
  Beside tmp;
  ::close(CreateFileBeside(path, 0644, tmp.path));
  const GDALDataType type = CommonType(r);
  // Classic TIFF ends at 4 GiB and the compressed size is not known beforehand, so the estimate
  // takes 4 bytes a value and switches at 3 GiB. One band of 32768 x 32768 makes 4 GiB and forces
  // BigTIFF; two of 4096 x 4096 make 128 MiB and leave the choice to GDAL. The 64-bit casts keep
  // the product from overflowing int.
  const bool big = uint64_t(r.width) * uint64_t(r.height) * r.bands.size() * 4 > (3ull << 30);
  const char* options[] = {"TILED=YES", "COMPRESS=DEFLATE", "NUM_THREADS=ALL_CPUS",
                           big ? "BIGTIFF=YES" : "BIGTIFF=IF_SAFER", nullptr};
  {
    gdal::Dataset ds(GDALCreate(driver, tmp.path.c_str(), r.width, r.height, int(r.bands.size()), type,
                                const_cast<char**>(options)));
    if (!ds) throw FileError("create", path.string(), gdal::Reason(errors, "GDAL could not create it"));
    Georeference(ds.get(), r, errors, path);
    for (const auto& [key, value] : r.metadata) GDALSetMetadataItem(ds.get(), key.c_str(), value.c_str(), nullptr);
    WriteBands(ds.get(), r, errors, path);
    // Writes out cached blocks, so that a full disk, say, can show up in the catcher before the
    // file is closed.
    GDALFlushCache(ds.get());
    if (!errors.last().empty()) throw FileError("write", path.string(), errors.last());
  }  // closed: every byte is in the file
  // Closing writes too and its errors arrive through the catcher alone, hence the second check
  // before the old file is replaced.
  if (!errors.last().empty()) throw FileError("write", path.string(), errors.last());
  std::error_code ec;
  // The temporary file lies in the target's folder, so this is a rename within one file system and
  // not a copy.
  fs::rename(tmp.path, path, ec);
  if (ec) throw FileError("write", path.string(), ec.message());
  tmp.kept = true;
}
void WriteWorldFiles(const fs::path& path, const GeoRaster& r) {
  if (!r.controlPoints.empty())
    throw UsageError(path.string() + " is located by control points, not by a grid; no world file can describe it");
  const auto& g = r.geoTransform;
  char text[512];
  // A world file lists x step, y change per column, x change per line, y step, then the first
  // pixel's centre. The default grid {0, 1, 0, 0, 0, -1} gives 1, 0, 0, -1, 0.5, -0.5.
  std::snprintf(text, sizeof text, "%.10f\r\n%.10f\r\n%.10f\r\n%.10f\r\n%.10f\r\n%.10f\r\n", g[1], g[4], g[2], g[5],
                g[0] + g[1] / 2 + g[2] / 2, g[3] + g[4] / 2 + g[5] / 2);
  fs::path tfw = path, prj = path;
  tfw.replace_extension(".tfw");
  prj.replace_extension(".prj");
  WriteFileAtomic(tfw, std::string(text));
  const gdal::Srs srs = gdal::SrsFrom(r.srs);
  char* wkt = nullptr;
  const char* options[] = {"FORMAT=WKT1_ESRI", nullptr};
  OSRExportToWktEx(srs.get(), &wkt, options);
  // Copied before CPLFree, as GDAL allocated the text and the caller must release it.
  const std::string esri = wkt ? wkt : "";
  CPLFree(wkt);
  WriteFileAtomic(prj, esri + "\r\n");
}
#else
void WriteGeoTiff(const std::filesystem::path&, const GeoRaster&) { RequireGdal("writing a GeoTIFF"); }
void WriteWorldFiles(const std::filesystem::path&, const GeoRaster&) { RequireGdal("writing a world file"); }
#endif

}  // namespace tessaret
