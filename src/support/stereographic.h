// Stereographic projection on a sphere, forward.
#pragma once

#include <optional>

#include "support/sphere_centre.h"

namespace tessaret {

struct StereographicParams {
  SphereCentre centre;
  double scale = 1.0;  // scale factor at the centre
};

std::optional<StereographicParams> SetupStereographic(const ProjectionArgs& args);

// lon/lat in decimal degrees on entry, x (east) and y (north) in metres on
// return. The antipode of the centre has no image: false, both HUGE_VAL.
bool StereographicForward(const StereographicParams& p, double& lon, double& lat);

}  // namespace tessaret
