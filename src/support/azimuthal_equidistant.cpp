#include "support/azimuthal_equidistant.h"

#include <cmath>

namespace tessaret {

std::optional<AzimuthalEquidistantParams> SetupAzimuthalEquidistant(const ProjectionArgs& args) {
  auto centre = SetupSphereCentre(args);
  if (!centre) return std::nullopt;
  return AzimuthalEquidistantParams{*centre};
}

bool AzimuthalEquidistantForward(const AzimuthalEquidistantParams& p, double& lon, double& lat) {
  const auto t = SeenFromCentre(p.centre, lon, lat);
  if (!t) return NoImage(lon, lat);
  if (1.0 + t->cosC < 1e-14) return NoImage(lon, lat);
  // c from both its sine and cosine keeps full precision near the centre.
  const double sinC = std::hypot(t->east, t->north);
  const double k = sinC > 0 ? std::atan2(sinC, t->cosC) / sinC : 1.0;
  return PlaceOnPlane(p.centre, *t, k, lon, lat);
}

}  // namespace tessaret
