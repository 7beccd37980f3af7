/*
 * Ties GDAL to this program's errors. An ErrorCatcher registers the drivers and collects messages,
 * Reason picks the text for an exception, and SrsFrom and WktOf convert spatial references.
 */
#include "gis/gdal_support.h"

#include <mutex>

#include "core/errors.h"
#include "gis/gdal_handles.h"

namespace tessaret {

bool GdalAvailable() {
#ifdef TESSARET_HAVE_GDAL
  return true;
#else
  return false;
#endif
}

void RequireGdal(const std::string& command) {
  if (!GdalAvailable())
    throw UsageError(command + " needs GDAL, and this program was built without it; install libgdal-dev and build "
                               "it again");
}

#ifdef TESSARET_HAVE_GDAL
namespace gdal {

void Init() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

namespace {
// GDAL calls Handler as a plain function without an object, so the catcher is found through this
// pointer, one for each thread.
thread_local ErrorCatcher* tCatcher = nullptr;
}

ErrorCatcher::ErrorCatcher() {
  Init();
  tCatcher = this;
  CPLPushErrorHandler(&ErrorCatcher::Handler);
}

ErrorCatcher::~ErrorCatcher() {
  CPLPopErrorHandler();
  tCatcher = nullptr;
}

void CPL_STDCALL ErrorCatcher::Handler(CPLErr level, CPLErrorNum, const char* msg) {
  // Warnings and debug messages are dropped; a later failure overwrites an earlier one.
  if (tCatcher && level >= CE_Failure && msg) tCatcher->last_ = msg;
}

Srs SrsFrom(const std::string& text) {
  Srs srs(OSRNewSpatialReference(nullptr));
  ErrorCatcher errors;
  if (OSRSetFromUserInput(srs.get(), text.c_str()) != OGRERR_NONE)
    throw UsageError("'" + text + "' is no spatial reference GDAL knows: " + Reason(errors, "unknown"));
  // Without this, GDAL 3 would take EPSG:4326 as latitude first and swap the coordinates.
  OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

std::string WktOf(OGRSpatialReferenceH srs) {
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  std::string out = wkt ? wkt : "";
  // The text was allocated by GDAL, so it is copied and then given back to GDAL's own allocator.
  CPLFree(wkt);
  return out;
}

std::string Reason(const ErrorCatcher& errors, const std::string& fallback) {
  return errors.last().empty() ? fallback : errors.last();
}

}  // namespace gdal
#endif

}  // namespace tessaret
