/*
 * Decides whether a point lies in shoreline polygons by summing signed edge crossings at or east
 * of it. The queries on a set share one walk in index order that stops at the first match, and
 * each makes its cheap level and Id comparisons before the winding test over the points.
 */
#include "worlddata/point_in_polygon.h"

namespace tessaret {

float EdgeCrossingX(GshhsPoint p, GshhsPoint a, GshhsPoint b) {
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  // A vertical edge gives its x unchanged, because the slope below would divide by zero.
  if (ax == bx) return a.x;
  const double m = (by - ay) / (bx - ax);
  const double c = ay - m * ax;
  return static_cast<float>((double(p.y) - c) * (bx - ax) / (by - ay));
}

int WindingNumber(GshhsPoint p, const TGshhsPoly& poly) {
  const auto& pts = poly.Points;
  // The smaller of the stored and declared counts bounds the walk; a negative NumPoints counts as
  // none and gives winding 0.
  const std::size_t n = std::min<std::size_t>(pts.size(), poly.NumPoints < 0 ? 0 : std::size_t(poly.NumPoints));
  int winding = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const GshhsPoint a = pts[j], b = pts[j + 1 == n ? 0 : j + 1];
    // The half-open range counts a shared vertex once: at p.y = 1 the edge from y 0 to 1 matches,
    // the one from 1 to 2 does not.
    if (a.y < p.y && p.y <= b.y) {
      if (EdgeCrossingX(p, a, b) >= p.x) ++winding;
    } else if (b.y < p.y && p.y <= a.y) {
      if (EdgeCrossingX(p, a, b) >= p.x) --winding;
    }
  }
  return winding;
}

namespace {

bool Usable(const TGshhsPoly& poly) { return poly.Level >= 1 && poly.Level <= 4; }

template <class Match>
std::optional<int> FirstMatch(const TGshhsFile& set, Match match) {
  const int count = std::min<int>(set.Count, static_cast<int>(set.Polys.size()));
  for (int k = 0; k < count; ++k)
    if (match(set.Polys[k])) return k;
  return std::nullopt;
}

}  // namespace

std::optional<int> FirstPolygonHolding(GshhsPoint p, const TGshhsFile& set) {
  return FirstMatch(set, [&](const TGshhsPoly& poly) { return Usable(poly) && InsidePolygon(p, poly); });
}

bool PointInAnyPolygon(GshhsPoint p, const TGshhsFile& set) { return FirstPolygonHolding(p, set).has_value(); }

bool PointInAnyPolygon(GshhsPoint p, const TGshhsFile& set, int32_t& id) {
  const auto k = FirstPolygonHolding(p, set);
  // Without a match the caller's id keeps its old value.
  if (k) id = set.Polys[*k].Id;
  return k.has_value();
}

bool PointInPolygonWithId(GshhsPoint p, const TGshhsFile& set, int32_t id) {
  return FirstMatch(set, [&](const TGshhsPoly& poly) {
           return Usable(poly) && poly.Id == id && InsidePolygon(p, poly);
         }).has_value();
}

bool PointInIsland(GshhsPoint p, const TGshhsFile& set) {
  return FirstMatch(set, [&](const TGshhsPoly& poly) { return poly.Level == 3 && InsidePolygon(p, poly); })
      .has_value();
}

}  // namespace tessaret
