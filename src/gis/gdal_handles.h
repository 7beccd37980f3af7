// GDAL objects held by RAII handles, and GDAL's error messages caught as
// they happen. Only for the sources of src/gis built with GDAL.
#pragma once

#ifdef TESSARET_HAVE_GDAL

#include <filesystem>
#include <memory>
#include <string>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace tessaret::gdal {

// Registers the drivers once.
void Init();

struct DatasetCloser {
  void operator()(void* h) const {
    if (h) GDALClose(h);
  }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct SrsCloser {
  void operator()(void* h) const {
    if (h) OSRDestroySpatialReference(h);
  }
};
using Srs = std::unique_ptr<void, SrsCloser>;

struct TransformCloser {
  void operator()(void* h) const {
    if (h) OCTDestroyCoordinateTransformation(h);
  }
};
using Transform = std::unique_ptr<void, TransformCloser>;

struct FeatureCloser {
  void operator()(void* h) const {
    if (h) OGR_F_Destroy(h);
  }
};
using Feature = std::unique_ptr<void, FeatureCloser>;

// While alive, GDAL's error messages are kept here instead of being printed;
// last() gives the latest one ("" when none).
class ErrorCatcher {
 public:
  ErrorCatcher();
  ~ErrorCatcher();
  ErrorCatcher(const ErrorCatcher&) = delete;
  ErrorCatcher& operator=(const ErrorCatcher&) = delete;
  const std::string& last() const { return last_; }

 private:
  static void CPL_STDCALL Handler(CPLErr, CPLErrorNum, const char* msg);
  std::string last_;
};

// A spatial reference from any text GDAL takes ("EPSG:4326", a PROJ string,
// WKT), longitude first. UsageError naming the text when GDAL cannot.
Srs SrsFrom(const std::string& text);
// The WKT of `srs`.
std::string WktOf(OGRSpatialReferenceH srs);

// The reason GDAL gave, or `fallback`.
std::string Reason(const ErrorCatcher& errors, const std::string& fallback);

}  // namespace tessaret::gdal

#endif
