/*
 * Projects a point by scaling its offset from the centre by 1 / cosC, after rejecting points
 * without an image.
 */
#include "support/gnomonic.h"

#include <cmath>

namespace tessaret {

std::optional<GnomonicParams> SetupGnomonic(const ProjectionArgs& args) {
  auto centre = SetupSphereCentre(args);
  if (!centre) return std::nullopt;
  return GnomonicParams{*centre};
}

bool GnomonicForward(const GnomonicParams& p, double& lon, double& lat) {
  const auto t = SeenFromCentre(p.centre, lon, lat);
  if (!t) return NoImage(lon, lat);
  // The small positive limit also keeps the scale below 1e10 just inside the horizon.
  if (t->cosC <= 1e-10) return NoImage(lon, lat);
  return PlaceOnPlane(p.centre, *t, 1.0 / t->cosC, lon, lat);
}

}  // namespace tessaret
