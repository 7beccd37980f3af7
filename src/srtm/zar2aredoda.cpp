/*
 * Resamples a square of ground, given by centre and side in kilometres, from whole-degree tiles
 * into the mesh grid. The side becomes corner coordinates, their floors choose the tiles, and the
 * tiles are copied into one area grid with north at row 0, from which each output post takes the
 * nearest post. The checks on input, grid size and tile presence come before that large grid is
 * allocated.
 */
#include "srtm/zar2aredoda.h"

#include <cmath>
#include <numbers>

#include "core/errors.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_area.h"
#include "srtm/tile_placement.h"

namespace tessaret {

namespace {

// Side over radius is an angle in radians: 2048 km gives 18.43 degrees, half of it 9.215. A
// shorter parallel needs more degrees for the same length, so each edge has its own half width:
// about latitude 34.8 it is 12.81 degrees in the north and 10.22 in the south. Constants are cast
// to F so that the float version stays in single precision.
template <class F>
SquareCorners Square(F centreLat, F centreLon, F side) {
  const F radius = F(kZarEarthRadiusKm);
  const F toDeg = F(180) / F(std::numbers::pi);
  const F h = side / radius * toDeg / F(2);
  const F north = centreLat + h, south = centreLat - h;
  const F rn = F(std::cos(north / toDeg)) * radius, rs = F(std::cos(south / toDeg)) * radius;
  const F wn = side / rn * toDeg / F(2), ws = side / rs * toDeg / F(2);
  SquareCorners s;
  s.halfHeight = h;
  s.nw = {north, centreLon - wn};
  s.ne = {north, centreLon + wn};
  s.sw = {south, centreLon - ws};
  s.se = {south, centreLon + ws};
  return s;
}

void LogCorners(const SquareCorners& s, Feedback& fb, NumberFormat n) {
  auto corner = [&](const char* name, const GeoPoint& p) {
    fb.log(std::string(name) + ": Lat " + FormatGeneral(p.lat, n) + " Long " + FormatGeneral(p.lon, n));
  };
  corner("NW", s.nw);
  corner("NE", s.ne);
  corner("SW", s.sw);
  corner("SE", s.se);
}

// A plain cast would truncate towards zero; -20.58 has to give -21, the tile whose western edge
// lies at or below it.
int FloorInt(double v) { return static_cast<int>(std::floor(v)); }

}  // namespace

SquareCorners SquareAbout(double centreLat, double centreLon, double sideKm) {
  return Square<double>(centreLat, centreLon, sideKm);
}
SquareCorners SquareAboutSingle(double centreLat, double centreLon, double sideKm) {
  return Square<float>(float(centreLat), float(centreLon), float(sideKm));
}

void EstimateSize(double centreLat, double centreLon, Feedback& fb, NumberFormat numbers) {
  const float side = 1023.002f;
  fb.log("squareSize: " + FormatGeneral(side, numbers));
  fb.log("center (lat/long): " + FormatGeneral(float(centreLat), numbers) + " | " +
         FormatGeneral(float(centreLon), numbers));
  LogCorners(SquareAboutSingle(centreLat, centreLon, side), fb, numbers);
}

void Zar2aredoda(MeshState& mesh, const Zar2aredodaSettings& settings, const Paths& paths,
                 const OverlayBuilder& overlay, ViewerHooks& viewer, Feedback& fb) {
  const NumberFormat n = settings.numbers;
  auto fmt = [&](double v) { return FormatGeneral(v, n); };
  fb.log("SrtmPath: " + paths.shown(paths.SRTMPath));
  const int size = settings.size;
  const double side = settings.sideKm;
  fb.log("squareSize: " + fmt(side));
  fb.log("center (lat/long): " + fmt(settings.centreLat) + " | " + fmt(settings.centreLon));
  // Negating the whole condition also rejects NaN, which fails every comparison here, before the
  // corners are converted to int.
  if (!(size > 0 && side > 0 && side < 6000 && std::fabs(settings.centreLat) < 70 && std::isfinite(settings.centreLon)))
    throw UsageError("a square of " + fmt(side) + " km about latitude " + fmt(settings.centreLat) +
                     " does not fit between the poles; choose a centre within -70 .. 70");
  const SquareCorners sq = SquareAbout(settings.centreLat, settings.centreLon, side);
  LogCorners(sq, fb, n);

  AreaBox box;
  box.north = FloorInt(sq.nw.lat);
  box.south = FloorInt(sq.sw.lat);
  // The edge nearer a pole is the wider one in degrees, and which one that is depends on the
  // hemisphere, so both are compared. The default square gives tiles -21 to 5, 27 across.
  box.west = std::min(FloorInt(sq.sw.lon), FloorInt(sq.nw.lon));
  box.east = std::max(FloorInt(sq.ne.lon), FloorInt(sq.se.lon));
  fb.log("SRTM file limits");
  fb.log("srtmLimitNorth: " + IntToStr(box.north));
  fb.log("srtmLimitSouth: " + IntToStr(box.south));
  fb.log("srtmLimitWest: " + IntToStr(box.west));
  fb.log("srtmLimitEast: " + IntToStr(box.east));
  const int w = box.east - box.west + 1, h = box.north - box.south + 1;
  fb.log("width: " + IntToStr(w));
  fb.log("height: " + IntToStr(h));
  fb.log("WidthSrtm: " + IntToStr(1200 * w));
  fb.log("HeightSrtm: " + IntToStr(1200 * h));

  CheckGridSize(1200LL * w + 1, 1200LL * h + 1, "the area grid");
  std::vector<std::string> tilePaths;
  for (const auto& [lon, lat] : BoxTiles(box, TileRows::FromNorth)) tilePaths.push_back(LayeredTilePath(paths, lon, lat));
  TileSearch tiles(paths, tilePaths);
  TSrtmGrid area(1200 * w + 1, 1200 * h + 1, 0);
  fb.log("memory assigned for SRTM data");
  TSrtm3File tile;
  for (const auto& [lon, lat] : BoxTiles(box, TileRows::FromNorth)) {
    const auto file = tiles.announce(LayeredTilePath(paths, lon, lat), fb);
    if (!file) continue;
    ReadSrtm3File(*file, tile, fb);
    const int x0 = 1200 * (lon - box.west), y0 = 1200 * (box.north - lat);
    // Copies 1200 posts each way, since the next tile supplies the shared edge. The last row and
    // column of the area, like missing tiles, keep their initial 0.
    for (int c = 0; c < 1200; ++c) std::copy_n(tile.data[c], 1200, area[x0 + c] + y0);
    FreeSrtm3File(tile);
  }

  // Starting at 6000 makes that the least value reported; only a higher post raises it, and
  // negative voids have no effect.
  int16_t highest = 6000;
  for (int16_t v : area.values()) highest = std::max(highest, v);
  mesh.HighestElevation = highest;
  mesh.LowestElevation = 0;
  fb.log("highestElevation: " + IntToStr(highest) + " lowestElevation: 0");

  const double dLat = sq.nw.lat - sq.sw.lat, dLatStep = dLat / size;
  const double dLon = sq.nw.lon - sq.sw.lon, dLonStep = dLon / size;
  fb.log("deltaLat: " + fmt(dLat));
  fb.log("deltaLatStep: " + fmt(dLatStep));
  fb.log("deltaLon: " + fmt(dLon));
  fb.log("deltaLonStep: " + fmt(dLonStep));

  mesh.GridWidth = mesh.GridHeight = size;
  fb.log("DxMesh250 size: " + IntToStr(size) + " | " + IntToStr(size));
  mesh.grid.resize(size + 1, size + 1, 0);
  fb.stage(size);
  for (int r = 0; r < size; ++r) {
    const double lat = sq.nw.lat - r * dLatStep;
    // Where the north edge is wider, dLonStep is negative, so west moves east and east moves west
    // as r grows; with a wider south edge both directions reverse.
    const double west = sq.nw.lon - r * dLonStep, east = sq.ne.lon + r * dLonStep;
    const double step = (east - west) / size;
    // Row 0 lies at latitude box.south + h. With south 25 and h 20, latitude 44.015 gives 24000 -
    // 22818 = row 1182.
    const int64_t sr = Round(1200.0 * h - (lat - box.south) * 1200);
    for (int c = 0; c < size; ++c) {
      const double lon = west + c * step;
      const int64_t sc = Round((lon - box.west) * 1200);
      if (area.inside(sc, sr)) {
        mesh.grid[c][r] = area[sc][sr];
        continue;
      }
      fb.log("i/j: " + IntToStr(r) + " | " + IntToStr(c));
      fb.log("lon/lat: " + fmt(lon) + " / " + fmt(lat));
      fb.log("x/y: " + IntToStr(sc) + " | " + IntToStr(sr));
      fb.log("projLon: " + fmt(lon));
    }
    fb.stagePosition(r + 1);
  }
  fb.stagePosition(0);
  // No later step reads the area, so it is cleared before the overlay is built.
  area.clear();
  if (overlay) overlay.store(overlay.build({settings.overlayLevel, settings.overlayOffsets, true, true}, fb));
  ShowProjectedMesh(mesh, viewer);
  tiles.logSummary(fb);
}

}  // namespace tessaret
