/*
 * Turns a mode number and packed arguments into a function that projects points in place. A table
 * pairs each mode with a Prepare instance, which runs the setup once and returns a closure over
 * its result. MakeProjector looks the mode up there, and ProjectPoint builds such a closure for a
 * single point.
 */
#include "support/projections.h"

#include <array>

#include "support/azimuthal_equidistant.h"
#include "support/gnomonic.h"
#include "support/lambert_azimuthal_equal_area.h"
#include "support/orthographic.h"
#include "support/stereographic.h"

namespace tessaret {

namespace {

// Binds a projection's setup and forward function into a PointProjector.
template <auto Setup, auto Forward>
PointProjector Prepare(const ProjectionArgs& args) {
  // The closure holds its own copy of the parameters, so it may outlive args. A failed setup still
  // yields a callable projector, one that turns its points into HUGE_VAL.
  auto params = Setup(args);
  if (!params) return [](double& lon, double& lat) { return NoImage(lon, lat); };
  return [p = *params](double& lon, double& lat) { return Forward(p, lon, lat); };
}

constexpr std::array kProjections = {
    ProjectionEntry{0, 4, "LamAz", "laea", Prepare<SetupLambertAzimuthal, LambertAzimuthalForward>},
    ProjectionEntry{1, 1, "Azim", "aeqd", Prepare<SetupAzimuthalEquidistant, AzimuthalEquidistantForward>},
    ProjectionEntry{2, 10, "Ster", "stere", Prepare<SetupStereographic, StereographicForward>},
    ProjectionEntry{3, 3, "Gnom", "gnom", Prepare<SetupGnomonic, GnomonicForward>},
    ProjectionEntry{4, 9, "Ortho", "ortho", Prepare<SetupOrthographic, OrthographicForward>},
};

}  // namespace

std::span<const ProjectionEntry> Projections() { return kProjections; }

const ProjectionEntry* FindProjection(int mode) {
  for (const auto& e : kProjections)
    if (e.mode == mode) return &e;
  return nullptr;
}

PointProjector MakeProjector(int mode, const ProjectionArgs& args) {
  const ProjectionEntry* e = FindProjection(mode);
  // Unlike a failed setup, an unknown mode must leave the coordinates as they are.
  if (!e) return [](double&, double&) { return false; };
  return e->prepare(args);
}

bool ProjectPoint(double& lon, double& lat, int mode, double radius, double centreLon, double centreLat,
                  double falseEasting, double falseNorthing) {
  // The setup runs again on each call; for many points around one centre, keep the result of
  // MakeProjector.
  return MakeProjector(mode, {radius, centreLon, centreLat, falseEasting, falseNorthing})(lon, lat);
}

}  // namespace tessaret
