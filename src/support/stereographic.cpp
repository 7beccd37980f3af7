/*
 * Projects a sphere from the antipode of the centre onto a plane, with angles preserved.
 */
#include "support/stereographic.h"

#include <cmath>

namespace tessaret {

std::optional<StereographicParams> SetupStereographic(const ProjectionArgs& args) {
  auto centre = SetupSphereCentre(args);
  if (!centre) return std::nullopt;
  return StereographicParams{*centre};
}

bool StereographicForward(const StereographicParams& p, double& lon, double& lat) {
  const auto t = SeenFromCentre(p.centre, lon, lat);
  if (!t) return NoImage(lon, lat);
  const double onePlusCos = 1.0 + t->cosC;
  // The scale grows without bound towards the antipode, so a small region around it is refused.
  if (onePlusCos <= 1e-10) return NoImage(lon, lat);
  // At scale 1 the factor is 1 at the centre and 2 at 90 degrees.
  return PlaceOnPlane(p.centre, *t, 2.0 * p.scale / onePlusCos, lon, lat);
}

}  // namespace tessaret
