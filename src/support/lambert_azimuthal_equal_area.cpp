/*
 * Projects points of a sphere onto a plane with areas preserved; the shared helpers check the
 * input and place the result.
 */
#include "support/lambert_azimuthal_equal_area.h"

#include <cmath>

namespace tessaret {

std::optional<LambertAzimuthalParams> SetupLambertAzimuthal(const ProjectionArgs& args) {
  auto centre = SetupSphereCentre(args);
  if (!centre) return std::nullopt;
  return LambertAzimuthalParams{*centre};
}

bool LambertAzimuthalForward(const LambertAzimuthalParams& p, double& lon, double& lat) {
  const auto t = SeenFromCentre(p.centre, lon, lat);
  if (!t) return NoImage(lon, lat);
  // Points at the antipode spread over the whole bounding circle.
  const double onePlusCos = 1.0 + t->cosC;
  if (onePlusCos <= 1e-10) return NoImage(lon, lat);
  // The scale is 1 at the centre and sqrt(2) at 90 degrees, where 1 + cosC is 1.
  return PlaceOnPlane(p.centre, *t, std::sqrt(2.0 / onePlusCos), lon, lat);
}

}  // namespace tessaret
