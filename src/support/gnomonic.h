// Gnomonic projection on a sphere, forward.
#pragma once

#include <optional>

#include "support/sphere_centre.h"

namespace tessaret {

struct GnomonicParams {
  SphereCentre centre;
};

std::optional<GnomonicParams> SetupGnomonic(const ProjectionArgs& args);

// lon/lat in decimal degrees on entry, x (east) and y (north) in metres on
// return. Points 90 degrees or more from the centre have no image: false, both HUGE_VAL.
bool GnomonicForward(const GnomonicParams& p, double& lon, double& lat);

}  // namespace tessaret
