// Point-in-polygon tests by winding number against shoreline polygons.
#pragma once

#include <optional>

#include "worlddata/gshhs_poly.h"

namespace tessaret {

// Where the line through A and B crosses the horizontal line through P,
// computed in double precision and returned as float. Only for A.y != B.y.
float EdgeCrossingX(GshhsPoint p, GshhsPoint a, GshhsPoint b);

// Winding of P against one polygon: an upward edge (A.y < P.y <= B.y) whose
// crossing is at or east of P adds 1, a downward one (B.y < P.y <= A.y)
// subtracts 1; other edges count nothing.
int WindingNumber(GshhsPoint p, const TGshhsPoly& poly);
inline bool InsidePolygon(GshhsPoint p, const TGshhsPoly& poly) { return WindingNumber(p, poly) != 0; }

// The first polygon of the set (levels 1 to 4) that holds P; its index.
std::optional<int> FirstPolygonHolding(GshhsPoint p, const TGshhsFile& set);
bool PointInAnyPolygon(GshhsPoint p, const TGshhsFile& set);
// The variant that also hands back the Id of the polygon found.
bool PointInAnyPolygon(GshhsPoint p, const TGshhsFile& set, int32_t& id);
bool PointInPolygonWithId(GshhsPoint p, const TGshhsFile& set, int32_t id);
bool PointInIsland(GshhsPoint p, const TGshhsFile& set);

}  // namespace tessaret
