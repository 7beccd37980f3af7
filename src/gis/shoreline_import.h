// Shoreline polygons of any vector file GDAL reads (shapefile, GeoPackage)
// written as a GSHHS binary file, the levels taken from an attribute.
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

struct ShorelineImport {
  std::string source;      // the vector file
  std::string levelField;  // the attribute holding 1 .. 4
  std::string output;      // the GSHHS file to write
  std::string layer;       // the layer; empty: the first
  std::string sourceSrs;   // where a layer that does not say lies (EPSG:4326, a PROJ string)
};

// Every polygon's outer ring gets the level of its feature, each hole the
// next level (a hole in land is a lake); coordinates are taken to WGS 84
// longitude and latitude. Features of other geometries are logged and left
// out. Gives the number of rings written. The output is replaced whole.
// FileError for a file GDAL cannot open; UsageError naming the feature for
// a level outside 1 .. 4 (or a hole in a level-4 pond), naming the fields
// there are for a field the layer lacks, for a layer that does not say where
// it lies without `sourceSrs`, and for a layer without any polygon (the
// output is kept then).
int ImportShorelines(const ShorelineImport& import, const Paths& paths, Feedback& fb);

}  // namespace tessaret
