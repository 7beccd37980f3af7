// What the five azimuthal projections on a sphere share: the centre, set up
// once from the arguments of a projection call, and the position of a point
// as seen from that centre.
#pragma once

#include <optional>

namespace tessaret {

// The arguments of a projection call. Centre angles are packed
// degrees-minutes-seconds; radius and false origin in metres.
struct ProjectionArgs {
  double radius = 6370997.0;
  double centreLon = 0;
  double centreLat = 0;
  double falseEasting = 0;
  double falseNorthing = 0;
};

struct SphereCentre {
  double radius;
  double lon0;  // radians
  double sinLat0, cosLat0;
  double falseEasting, falseNorthing;
};

// Nothing when the radius is not a positive finite number or the centre
// latitude lies outside -90 ... 90 degrees.
std::optional<SphereCentre> SetupSphereCentre(const ProjectionArgs& args);

// A point seen from the centre on the unit sphere: cos of its angular
// distance c, and its east and north components (sin c times the unit
// direction from the centre).
struct AzimuthalTerms {
  double cosC;
  double east;
  double north;
};

// Nothing for a latitude outside -90 ... 90 or a non-finite input (degrees).
std::optional<AzimuthalTerms> SeenFromCentre(const SphereCentre& centre, double lonDeg, double latDeg);

// Puts the projected point, radial scale k, into lon/lat as metres with the
// false origin added. Returns true.
bool PlaceOnPlane(const SphereCentre& centre, const AzimuthalTerms& t, double k, double& lon, double& lat);

// Marks a point without an image: both coordinates become HUGE_VAL, as
// projection libraries do, so that no caller mistakes it for a position.
// Returns false.
bool NoImage(double& lon, double& lat);

}  // namespace tessaret
