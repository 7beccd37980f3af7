/*
 * Reads the polygons of one vector layer, turns them into longitude and latitude and writes their
 * rings as a GSHHS file with levels from an attribute. ImportShorelines settles the layer, the
 * level field and the spatial reference before it reads a feature; each feature then goes through
 * TakePolygon and TakeRing, which append to one list of rings shared through LayerRead. The output
 * is written after the last feature, so an error on the way leaves the earlier file as it was.
 */
#include "gis/shoreline_import.h"

#include <cmath>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "gis/gdal_handles.h"
#include "gis/gdal_support.h"
#include "gis/gshhs_writer.h"

namespace tessaret {

#ifdef TESSARET_HAVE_GDAL
namespace {

// What one feature passes down to its rings: `shown` and `rings` refer to variables of the import
// and must outlive it, `fid` and `level` belong to the feature.
struct LayerRead {
  const std::string& shown;
  int64_t fid = 0;
  int level = 0;
  std::vector<ShorelineRing>& rings;
};

void TakeRing(OGRGeometryH ring, int level, LayerRead& read) {
  // A hole arrives with its feature's level + 1, so 5 means a hole in a level 4 polygon; it is
  // refused even when the ring is too small to be kept.
  if (level > 4)
    throw UsageError(read.shown + ": feature " + IntToStr(read.fid) + " has a hole in a level-4 pond; GSHHS levels end at 4");
  ShorelineRing out;
  out.level = level;
  const int n = OGR_G_GetPointCount(ring);
  out.points.reserve(n);
  for (int k = 0; k < n; ++k) {
    const double x = OGR_G_GetX(ring, k), y = OGR_G_GetY(ring, k);
    // The negated test also refuses NaN, for which both comparisons are false. Longitudes up to
    // 360 pass, for data counted from 0 to 360.
    if (!(std::fabs(x) <= 360 && std::fabs(y) <= 90))
      throw UsageError(read.shown + ": feature " + IntToStr(read.fid) + " has a point at " + FormatGeneral(x) + ", " +
                       FormatGeneral(y) + ", which is no longitude and latitude");
    out.points.emplace_back(x, y);
  }
  if (out.points.size() >= 3) read.rings.push_back(std::move(out));
}

void TakePolygon(OGRGeometryH poly, LayerRead& read) {
  const int rings = OGR_G_GetGeometryCount(poly);
  // Ring 0 of an OGR polygon is its outer ring and the rest are holes: a level 1 feature with two
  // holes gives levels 1, 2, 2.
  for (int r = 0; r < rings; ++r) TakeRing(OGR_G_GetGeometryRef(poly, r), read.level + (r == 0 ? 0 : 1), read);
}

std::string FieldNames(OGRFeatureDefnH defn) {
  std::string names;
  for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
    names += (i ? ", " : "") + std::string(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i)));
  return names.empty() ? "none" : names;
}

}  // namespace

int ImportShorelines(const ShorelineImport& im, const Paths& paths, Feedback& fb) {
  const auto source = paths.native(im.source);
  const std::string shown = source.string();
  gdal::ErrorCatcher errors;
  gdal::Dataset ds(GDALOpenEx(source.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!ds) throw FileError("open", shown, gdal::Reason(errors, "GDAL reads no vector layer from it"));
  OGRLayerH layer = im.layer.empty() ? GDALDatasetGetLayer(ds.get(), 0)
                                     : GDALDatasetGetLayerByName(ds.get(), im.layer.c_str());
  if (!layer)
    throw UsageError(shown + " has no layer " + (im.layer.empty() ? std::string("at all") : "'" + im.layer + "'"));
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  const int field = OGR_FD_GetFieldIndex(defn, im.levelField.c_str());
  if (field < 0)
    throw UsageError(shown + " has no field '" + im.levelField + "'; its fields are " + FieldNames(defn));
  gdal::Transform toLonLat;
  gdal::Srs from;
  // A given sourceSrs wins even over a reference the layer has. The layer's own is cloned, because
  // the layer keeps ownership of it and the axis order is changed below.
  if (!im.sourceSrs.empty()) from = gdal::SrsFrom(im.sourceSrs);
  else if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer)) from.reset(OSRClone(srs));
  else
    throw UsageError(shown + " does not say where it lies (its layer has no spatial reference); give --source-srs, "
                             "for instance --source-srs=EPSG:4326 when its coordinates are longitude and latitude");
  {
    const gdal::Srs wgs84 = gdal::SrsFrom("EPSG:4326");
    // Fixes x as longitude or easting and y as latitude or northing, the order TakeRing reads;
    // EPSG:4326 itself defines latitude first.
    OSRSetAxisMappingStrategy(from.get(), OAMS_TRADITIONAL_GIS_ORDER);
    // For a source already in WGS 84 toLonLat stays empty and the coordinates are taken as they
    // stand.
    if (!OSRIsSame(from.get(), wgs84.get())) {
      toLonLat.reset(OCTNewCoordinateTransformation(from.get(), wgs84.get()));
      if (!toLonLat) throw UsageError(shown + ": its spatial reference cannot be turned into longitude and latitude");
    }
  }
  fb.log("Importing shorelines from " + shown);
  std::vector<ShorelineRing> rings;
  OGR_L_ResetReading(layer);
  int leftOut = 0;
  while (gdal::Feature f{OGR_L_GetNextFeature(layer)}) {
    LayerRead read{shown, OGR_F_GetFID(f.get()), 0, rings};
    OGRGeometryH g = OGR_F_GetGeometryRef(f.get());
    // wkbFlatten drops the Z and M variants, so a polygon with heights still counts as one; a
    // feature without geometry becomes wkbNone and is left out.
    const auto type = g ? wkbFlatten(OGR_G_GetGeometryType(g)) : wkbNone;
    if (type != wkbPolygon && type != wkbMultiPolygon) {
      fb.log("feature " + IntToStr(read.fid) + " is no polygon; left out");
      ++leftOut;
      continue;
    }
    if (!OGR_F_IsFieldSetAndNotNull(f.get(), field))
      throw UsageError(shown + ": feature " + IntToStr(read.fid) + " has no " + im.levelField);
    read.level = OGR_F_GetFieldAsInteger(f.get(), field);
    if (read.level < 1 || read.level > 4)
      throw UsageError(shown + ": feature " + IntToStr(read.fid) + " has " + im.levelField + " " +
                       OGR_F_GetFieldAsString(f.get(), field) +
                       "; levels are 1 (land), 2 (lake), 3 (island in a lake) and 4 (pond on such an island)");
    // Changes the feature's geometry in place, so the rings taken below are already in degrees.
    if (toLonLat && OGR_G_Transform(g, toLonLat.get()) != OGRERR_NONE)
      throw UsageError(shown + ": feature " + IntToStr(read.fid) + " cannot be turned into longitude and latitude: " +
                       gdal::Reason(errors, "?"));
    if (type == wkbPolygon) TakePolygon(g, read);
    else
      for (int k = 0; k < OGR_G_GetGeometryCount(g); ++k) TakePolygon(OGR_G_GetGeometryRef(g, k), read);
  }
  const auto output = paths.native(im.output);
  if (rings.empty())
    throw UsageError(shown + " holds no polygon of three points or more (" + IntToStr(leftOut) +
                     (leftOut == 1 ? " feature" : " features") + " without polygons left out); " + output.string() +
                     " is kept as it was");
  WriteFileAtomic(output, GshhsBytes(rings));
  fb.log(IntToStr(int64_t(rings.size())) + " polygons written to " + output.string() +
         (leftOut ? " (" + IntToStr(leftOut) + (leftOut == 1 ? " feature" : " features") + " without polygons left out)"
                  : ""));
  return int(rings.size());
}
#else
int ImportShorelines(const ShorelineImport&, const Paths&, Feedback&) {
  RequireGdal("import-shorelines");
  return 0;
}
#endif

}  // namespace tessaret
