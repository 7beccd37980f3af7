/*
 * Cuts the shoreline polygons down to the parts that bear on one tile and marks their vertices on
 * the way. ReduceToTile clears the old marks, passes the polygons whose box meets the tile through
 * the latitude cut and then the longitude cut, and collects those that still have points. The
 * latitude cut has to come first, because KeepTileRuns finds the runs by the outside points that
 * cut leaves beside them.
 */
#include "worlddata/tile_reduction.h"

#include <cmath>

#include "core/numbers.h"

namespace tessaret {

namespace {

// Both limits count as inside, so a point at exactly latitude 35 belongs to the band of 34 and to
// that of 35.
bool InBand(GshhsPoint p, int lat) { return double(p.y) >= lat && double(p.y) <= lat + 1.0; }
double TileWest(int lon) { return lon - kShiftedFrameOffset; }

// Both edges of the tile count, so the indices run from 0 to N. Row 0 is the north edge: with N =
// 120, a point 0.25 degrees east and north of the south-west corner goes to column 30, row 120 -
// 30 = 90.
void Mark(const TGshhsPoly& poly, GshhsPoint p, int lat, int lon, int N, VertexMarks marks) {
  const double dx = double(p.x) - TileWest(lon), dy = double(p.y) - lat;
  if (!(dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1)) return;
  if (!marks.grid) return;
  const int64_t column = Round(std::fabs(dx) * N);
  const int64_t row = N - Round(std::fabs(dy) * N);
  const uint8_t value = (poly.Level == 1 || poly.Level == 3) ? 1 : 2;
  if (marks.grid->inside(column, row)) {
    (*marks.grid)[std::size_t(column)][std::size_t(row)] = value;
  } else if (marks.fb) {
    const std::string c = std::to_string(column), r = std::to_string(row);
    marks.fb->log("EXCEPTION: draw line " + c + ", " + r + ", " + c + ", " + r);
  }
}

// The box and the area stay those of the whole polygon; only the points and their count are new.
TGshhsPoly HeaderOf(const TGshhsPoly& poly, std::vector<GshhsPoint> points) {
  TGshhsPoly out;
  out.Id = poly.Id;
  out.Level = poly.Level;
  out.West = poly.West;
  out.East = poly.East;
  out.South = poly.South;
  out.North = poly.North;
  out.Area = poly.Area;
  out.Version = poly.Version;
  out.Greenwich = poly.Greenwich;
  out.Source = poly.Source;
  // Taken before the move below, after which the size of `points` can no longer be relied on.
  out.NumPoints = static_cast<int32_t>(points.size());
  out.Points = std::move(points);
  return out;
}

}  // namespace

bool OverlapsTile(const TGshhsPoly& poly, int lon, int lat) {
  return double(poly.West) + kShiftedFrameOffset <= lon + 1.0 && double(poly.East) + kShiftedFrameOffset >= lon &&
         double(poly.South) <= lat + 1.0 && double(poly.North) >= lat;
}

// An outside point between two runs is written twice, once as the end of the first and once as the
// start of the next. With lat 34, the latitudes 33, 34.2, 35.5, 34.5 become 33, 34.2, 35.5, 35.5,
// 34.5.
TGshhsPoly CutToLatitudeBand(const TGshhsPoly& poly, int lat, int lon, int N, VertexMarks marks) {
  std::vector<GshhsPoint> out;
  const std::size_t n = std::min<std::size_t>(poly.Points.size(), std::size_t(std::max(poly.NumPoints, 0)));
  // Starting with the first point itself means that point never brings in a bridge.
  GshhsPoint previous = n ? poly.Points[0] : GshhsPoint{};
  for (std::size_t k = 0; k < n; ++k) {
    const GshhsPoint current = poly.Points[k];
    if (InBand(current, lat)) {
      if (!InBand(previous, lat)) out.push_back(previous);
      out.push_back(current);
      Mark(poly, current, lat, lon, N, marks);
    } else if (InBand(previous, lat)) {
      out.push_back(current);
    }
    previous = current;
  }
  return HeaderOf(poly, std::move(out));
}

// Starts at each outside point and walks to the next one, wrapping past the end of the list so
// that a run split there stays whole. A run that misses the tile shrinks to the straight line
// between its two outside points: O1, A, B, O2 gives O1, O2, O2, O1. The repeated points only add
// edges of length zero.
TGshhsPoly KeepTileRuns(const TGshhsPoly& poly, int lat, int lon) {
  const std::size_t n = std::min<std::size_t>(poly.Points.size(), std::size_t(std::max(poly.NumPoints, 0)));
  const auto& pts = poly.Points;
  const double w = TileWest(lon);
  auto inTileRange = [&](GshhsPoint p) { return double(p.x) >= w && double(p.x) <= w + 1.0; };
  std::vector<GshhsPoint> out;
  bool anyOutside = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (InBand(pts[i], lat)) continue;
    anyOutside = true;
    std::size_t looked = 0;
    bool entersTile = false;
    for (std::size_t k = 1; k < n; ++k) {
      looked = k;
      const GshhsPoint p = pts[(i + k) % n];
      if (!InBand(p, lat)) break;
      if (inTileRange(p)) entersTile = true;
    }
    out.push_back(pts[i]);
    if (entersTile)
      for (std::size_t k = 1; k <= looked; ++k) out.push_back(pts[(i + k) % n]);
    if (looked > 0) out.push_back(pts[(i + looked) % n]);
  }
  // With no outside point there is nowhere to start a run, so the polygon is kept whole; an empty
  // one stays empty and is dropped by ReduceToTile.
  if (!anyOutside) return HeaderOf(poly, std::vector<GshhsPoint>(pts.begin(), pts.begin() + std::ptrdiff_t(n)));
  return HeaderOf(poly, std::move(out));
}

void ClearTileMarks(TTdfGrid* grid, int N) {
  if (!grid) return;
  if (N == kSrtm3Intervals) {
    grid->fill(0);
    return;
  }
  // Runs up to and including N because vertices on the east or south edge are marked there.
  for (int c = 0; c <= N && c < grid->width(); ++c)
    for (int r = 0; r <= N && r < grid->height(); ++r) (*grid)[c][r] = 0;
}

TGshhsFile ReduceToTile(const TGshhsFile& set, int lon, int lat, int N, VertexMarks marks, Feedback& fb,
                        bool* showTdfGrid) {
  ClearTileMarks(marks.grid, N);
  TGshhsFile out;
  const int walked = std::min<int>(set.Count, static_cast<int>(set.Polys.size()));
  for (int k = 0; k < walked; ++k) {
    const TGshhsPoly& poly = set.Polys[k];
    if (!OverlapsTile(poly, lon, lat)) continue;
    TGshhsPoly reduced = KeepTileRuns(CutToLatitudeBand(poly, lat, lon, N, marks), lat, lon);
    if (reduced.NumPoints != 0) out.Polys.push_back(std::move(reduced));
  }
  out.Count = static_cast<int32_t>(out.Polys.size());
  fb.log("polygon data has been reduced from " + std::to_string(set.Count) + " to " + std::to_string(out.Count) +
         " polys");
  if (showTdfGrid) *showTdfGrid = true;
  return out;
}

}  // namespace tessaret
