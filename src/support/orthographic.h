// Orthographic projection on a sphere, forward.
#pragma once

#include <optional>

#include "support/sphere_centre.h"

namespace tessaret {

struct OrthographicParams {
  SphereCentre centre;
};

std::optional<OrthographicParams> SetupOrthographic(const ProjectionArgs& args);

// lon/lat in decimal degrees on entry, x (east) and y (north) in metres on
// return. Points on the far hemisphere have no image: false, both HUGE_VAL.
bool OrthographicForward(const OrthographicParams& p, double& lon, double& lat);

}  // namespace tessaret
