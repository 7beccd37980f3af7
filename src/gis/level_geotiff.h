// A level of the theater as a georeferenced raster: elevations in feet and,
// as a second band, the texture ids.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "gis/geo_raster.h"

namespace tessaret {

struct LevelGeoreference {
  int level = 0;         // 0 .. 5: posts 250 m x 2^level apart
  int size0 = 4096;      // posts per side of level 0
  double originX = 0;    // projected x, y of level post (0, 0) (the north-west one)
  double originY = 0;
  double centreLon = -114, centreLat = 39;  // of the projection
};

// Reads the level file and its offset file (THEATER.Lk, THEATER.Ok) and
// gives the two-band raster, rows from the north. FileError from the
// readers; UsageError for a level outside 0 .. 5 or a size that is no
// multiple of 16 segments at that level.
GeoRaster LevelRaster(const std::filesystem::path& levelFile, const LevelGeoreference& where, Feedback& fb);

}  // namespace tessaret
