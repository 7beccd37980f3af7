/*
 * Places a mesh on the earth and remembers how it was made. MeshRaster copies the posts into an
 * elevation band and adds either an affine grid (laea, geographic) or control points
 * (zar2aredoda), following the layout its caller passes. RecordMeshMaking separately stores a note
 * in the mesh, and MeshMakingOf hands that note back while grid and origin are still those
 * recorded. MeshRaster does not consult the note.
 */
#include "gis/mesh_georeference.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"
#include "srtm/projection.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_area.h"
#include "srtm/zar2aredoda.h"

namespace tessaret {

namespace {

// Steps along a side, not posts: 2048 km / 8192 = 250 m a step.
constexpr int kZarSize = 8192;
constexpr double kZarSideKm = 2048;

// std::to_chars ignores the locale, so the decimal sign stays a point, as the PROJ string of
// LaeaDefinition needs. Twelve significant digits, without trailing zeros: -114 gives "-114".
std::string Degrees(double v) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 12).ptr;
  return std::string(buf, end);
}

std::vector<int16_t> RowsFromNorth(const MeshState& mesh) {
  const int w = mesh.GridWidth, h = mesh.GridHeight;
  std::vector<int16_t> out(std::size_t(w) * std::size_t(h));
  // Columns to rows in blocks, so that both sides stay in the cache.
  constexpr int kBlock = 64;
  // The inner limits cut the last block short: a width of 100 is taken as columns 0 to 63 and 64
  // to 99.
  for (int x0 = 0; x0 < w; x0 += kBlock)
    for (int y0 = 0; y0 < h; y0 += kBlock)
      for (int x = x0; x < std::min(w, x0 + kBlock); ++x) {
        const int16_t* col = mesh.grid[x];
        for (int y = y0; y < std::min(h, y0 + kBlock); ++y) out[std::size_t(y) * w + x] = col[y];
      }
  return out;
}

// Control points of the zar2aredoda square: post (c, r) lies on latitude
// north - r dLat and longitude west(r) + c (east(r) - west(r)) / N.
std::vector<ControlPoint> ZarControlPoints(const MeshGeoreference& where, int w, int h) {
  const SquareCorners sq = SquareAbout(where.centreLat, where.centreLon, kZarSideKm);
  // dLonStep is how far the west edge shifts in longitude per row. The east edge takes the same
  // shift with the opposite sign, which relies on the square being symmetric about its centre
  // meridian.
  const double dLatStep = (sq.nw.lat - sq.sw.lat) / kZarSize, dLonStep = (sq.nw.lon - sq.sw.lon) / kZarSize;
  std::vector<ControlPoint> points;
  constexpr int kSteps = 16;
  for (int i = 0; i <= kSteps; ++i) {
    for (int k = 0; k <= kSteps; ++k) {
      // Spreads 17 x 17 points from the first post to the last. With w = 8192, k = 1 gives column
      // 511 and k = 16 column 8191; the product is 64-bit so that it cannot overflow.
      const int c = int(int64_t(w - 1) * k / kSteps), r = int(int64_t(h - 1) * i / kSteps);
      const double lat = sq.nw.lat - r * dLatStep;
      const double west = sq.nw.lon - r * dLonStep, east = sq.ne.lon + r * dLonStep;
      // The half puts the point on the cell's centre, where the post lies. The division is by
      // kZarSize and not by w, so the spacing stays right when the mesh has fewer posts than the
      // square.
      points.push_back({c + 0.5, r + 0.5, west + c * (east - west) / kZarSize, lat});
    }
  }
  return points;
}

}  // namespace

// Call it once the grid, its size and its origin are final, since a later change to any of them
// makes MeshMakingOf drop the note.
void RecordMeshMaking(MeshState& mesh, MeshLayout layout, double centreLon, double centreLat, std::string madeBy) {
  MeshMaking& m = mesh.making;
  m.layout = layout == MeshLayout::Laea ? "laea" : layout == MeshLayout::Zar2aredoda ? "zar2aredoda" : "geographic";
  m.centreLon = centreLon;
  m.centreLat = centreLat;
  m.madeBy = std::move(madeBy);
  // Kept as a mark of identity to compare addresses with, not to read posts through.
  m.posts = mesh.grid.values().data();
  m.width = mesh.GridWidth;
  m.height = mesh.GridHeight;
  m.originX = mesh.ProjOriginX;
  m.originY = mesh.ProjOriginY;
}

// Gives null when nothing was recorded or the grid's storage, size or origin has changed since.
// Elevations edited in place do not void the note. The origins are compared exactly because they
// were copied, not recomputed. The pointer leads into the mesh and lasts no longer than it.
const MeshMaking* MeshMakingOf(const MeshState& mesh) {
  const MeshMaking& m = mesh.making;
  const bool same = !m.layout.empty() && !mesh.grid.empty() && m.posts == mesh.grid.values().data() &&
                    m.width == mesh.GridWidth && m.height == mesh.GridHeight && m.originX == mesh.ProjOriginX &&
                    m.originY == mesh.ProjOriginY;
  return same ? &m : nullptr;
}

MeshLayout ParseMeshLayout(const std::string& text) {
  if (text == "laea") return MeshLayout::Laea;
  if (text == "zar2aredoda") return MeshLayout::Zar2aredoda;
  if (text == "geographic") return MeshLayout::Geographic;
  throw UsageError("'" + text +
                   "' is no mesh layout; give laea (the projection of project-low-mem), zar2aredoda or geographic "
                   "(the posts of create-250m)");
}

std::string LaeaDefinition(double centreLon, double centreLat) {
  return "+proj=laea +R=6370997 +lat_0=" + Degrees(centreLat) + " +lon_0=" + Degrees(centreLon) +
         " +x_0=0 +y_0=0 +units=m +no_defs";
}

GeoRaster MeshRaster(const MeshState& mesh, const MeshGeoreference& where) {
  const int w = mesh.GridWidth, h = mesh.GridHeight;
  if (mesh.grid.empty() || w <= 0 || h <= 0) throw UsageError("no mesh is loaded; load or make one first");
  // RowsFromNorth indexes by the state's width and height without a check of its own, so they must
  // fit the grid here.
  if (w > mesh.grid.width() || h > mesh.grid.height())
    throw UsageError("the mesh state says " + IntToStr(w) + " x " + IntToStr(h) + " posts, but the grid holds " +
                     IntToStr(mesh.grid.width()) + " x " + IntToStr(mesh.grid.height()));
  // Written as a negated "within range", so that a NaN centre is refused as well.
  if (!(std::fabs(where.centreLat) <= 90 && std::fabs(where.centreLon) <= 180))
    throw UsageError("the centre " + Degrees(where.centreLon) + ", " + Degrees(where.centreLat) +
                     " is not a point of the globe");
  GeoRaster r;
  r.width = w;
  r.height = h;
  GeoBand band;
  band.description = "elevation";
  band.unit = "m";
  band.noData = kVoid;
  band.values = RowsFromNorth(mesh);
  r.bands.push_back(std::move(band));
  if (where.layout == MeshLayout::Laea) {
    const double s = mesh.GridSpacing > 0 ? mesh.GridSpacing : kCellSize;
    r.srs = LaeaDefinition(where.centreLon, where.centreLat);
    // The origin is the centre of post (0, 0), while a geotransform starts at the cell's outer
    // corner, half a spacing north-west. With s = 250, an origin of (-1024000, 1024000) gives the
    // corner (-1024125, 1024125).
    r.geoTransform = {mesh.ProjOriginX - s / 2, s, 0, mesh.ProjOriginY + s / 2, 0, -s};
    r.metadata.push_back({"TESSARET_LAYOUT", "Lambert azimuthal equal-area, sphere of radius 6370997 m, centre " +
                                                 Degrees(where.centreLon) + ", " + Degrees(where.centreLat) +
                                                 "; posts at cell centres"});
  } else if (where.layout == MeshLayout::Geographic) {
    constexpr double step = 1.0 / 480;
    r.srs = "EPSG:4326";
    // The same half-cell shift in degrees: a west of -114 starts the grid at about -114.00104.
    r.geoTransform = {where.west - step / 2, step, 0, where.north + step / 2, 0, -step};
    r.metadata.push_back({"TESSARET_LAYOUT", "longitude and latitude, 480 posts a degree, posts at cell centres"});
  } else {
    r.srs = "EPSG:4326";
    // Rows differ in their longitude spacing, which no affine grid can express; geoTransform keeps
    // its default and goes unused.
    r.controlPoints = ZarControlPoints(where, w, h);
    r.metadata.push_back(
        {"TESSARET_LAYOUT", "zar2aredoda square of 2048 km about " + Degrees(where.centreLon) + ", " +
                                Degrees(where.centreLat) +
                                ": each row is one parallel of latitude, its posts spaced evenly in longitude "
                                "over 2048 km; no map projection, located by control points"});
  }
  return r;
}

}  // namespace tessaret
