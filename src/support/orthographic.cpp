/*
 * Projects the near half of a sphere as seen from infinitely far away.
 */
#include "support/orthographic.h"

#include <cmath>

namespace tessaret {

std::optional<OrthographicParams> SetupOrthographic(const ProjectionArgs& args) {
  auto centre = SetupSphereCentre(args);
  if (!centre) return std::nullopt;
  return OrthographicParams{*centre};
}

bool OrthographicForward(const OrthographicParams& p, double& lon, double& lat) {
  const auto t = SeenFromCentre(p.centre, lon, lat);
  if (!t) return NoImage(lon, lat);
  // The tolerance keeps points on the horizon whose cosine rounding has pushed just below zero.
  if (t->cosC < -1e-10) return NoImage(lon, lat);
  return PlaceOnPlane(p.centre, *t, 1.0, lon, lat);
}

}  // namespace tessaret
