/*
 * Joins the elevations and texture ids of one level into a two-band raster on a projected grid,
 * after checking that the theater's size allows that level.
 */
#include "gis/level_geotiff.h"

#include "core/errors.h"
#include "core/numbers.h"
#include "gis/mesh_georeference.h"
#include "terrain_files/level_files.h"

namespace tessaret {

GeoRaster LevelRaster(const std::filesystem::path& levelFile, const LevelGeoreference& where, Feedback& fb) {
  if (where.level < 0 || where.level > 5) throw UsageError("level " + IntToStr(where.level) + " is none of 0 .. 5");
  // Each level halves the posts: 1024 at level 0 are 256 at level 2.
  const int n = where.size0 >> where.level;
  // Shifting back catches a remainder that the halving dropped: 1025 at level 1 gives 512, a
  // multiple of 16, but 512 doubled is 1024.
  if (where.size0 <= 0 || n < 16 || n % 16 != 0 || (n << where.level) != where.size0)
    throw UsageError("a theater of " + IntToStr(where.size0) + " posts has no level " + IntToStr(where.level) +
                     " of whole 16-post segments");
  const LevelElevations elevations = ReadLevelElevations(levelFile, where.level, n, fb);
  const TTextureGrid textures = ReadLevelTextures(levelFile, OffsetFileFor(levelFile, where.level), n, fb);
  std::vector<int16_t> feet(std::size_t(n) * n);
  std::vector<uint32_t> ids(std::size_t(n) * n);
  // Grid order G[x][y] holds the level as the mesh does: y = 0 the northern row.
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      feet[std::size_t(y) * n + x] = elevations.grid.at(x, y);
      ids[std::size_t(y) * n + x] = textures.at(x, y);
    }
  GeoRaster r;
  r.width = r.height = n;
  // The spacing doubles with each level: 250 at level 0, 1000 at level 2.
  const double s = 250.0 * (1 << where.level);
  r.srs = LaeaDefinition(where.centreLon, where.centreLat);
  // The origin is the centre of the north-west post, so the grid's corner lies half a spacing west
  // and north of it.
  r.geoTransform = {where.originX - s / 2, s, 0, where.originY + s / 2, 0, -s};
  r.metadata.push_back({"TESSARET_LEVEL", IntToStr(where.level)});
  r.bands.push_back({"elevation", "ft", std::move(feet), std::nullopt});
  r.bands.push_back({"texture id", "", std::move(ids), std::nullopt});
  return r;
}

}  // namespace tessaret
