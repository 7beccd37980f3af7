// Azimuthal equidistant projection on a sphere, forward.
#pragma once

#include <optional>

#include "support/sphere_centre.h"

namespace tessaret {

struct AzimuthalEquidistantParams {
  SphereCentre centre;
};

std::optional<AzimuthalEquidistantParams> SetupAzimuthalEquidistant(const ProjectionArgs& args);

// lon/lat in decimal degrees on entry, x (east) and y (north) in metres on
// return. The antipode of the centre has no single image: false, both HUGE_VAL.
bool AzimuthalEquidistantForward(const AzimuthalEquidistantParams& p, double& lon, double& lat);

}  // namespace tessaret
