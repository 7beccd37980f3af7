// The five azimuthal projections of the support library in one table, and
// the program's dispatcher ProjectPoint with its mode numbers.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "support/sphere_centre.h"

namespace tessaret {

// A projection set up once for a centre and applied to many points: lon/lat
// in decimal degrees on entry, x/y in metres on return. Returns false when
// the point was not projected (see ProjectPoint). Safe to share between
// threads.
using PointProjector = std::function<bool(double& lon, double& lat)>;

struct ProjectionEntry {
  int mode;                // ProjectPoint's mode number
  int ordinal;             // ordinal of the support library
  std::string_view label;  // name in the self-test ("LamAz")
  std::string_view name;   // short name ("laea")
  PointProjector (*prepare)(const ProjectionArgs& args);
};

// Modes 0 to 4, in mode order.
std::span<const ProjectionEntry> Projections();
// Nothing for a mode without projection.
const ProjectionEntry* FindProjection(int mode);

// The projection of `mode` for `args`. Unknown mode: leaves points unchanged
// and returns false. Invalid arguments (radius not positive, centre latitude
// beyond the poles): every point becomes HUGE_VAL, false.
PointProjector MakeProjector(int mode, const ProjectionArgs& args);

// Projects one point in place. Mode 0 Lambert azimuthal equal-area,
// 1 azimuthal equidistant, 2 stereographic, 3 gnomonic, 4 orthographic; any
// other mode leaves lon and lat unchanged. Centre angles packed
// degrees-minutes-seconds. Returns true when lon/lat now hold x/y; a point
// without an image (see each projection) becomes HUGE_VAL, HUGE_VAL.
bool ProjectPoint(double& lon, double& lat, int mode, double radius, double centreLon, double centreLat,
                  double falseEasting, double falseNorthing);

}  // namespace tessaret
