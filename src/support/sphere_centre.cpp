/*
 * Holds the spherical trigonometry that the azimuthal projections build on. Setup unpacks and
 * checks the centre and keeps its sine and cosine, so that they are not computed for each point. A
 * forward function then calls SeenFromCentre, derives its own radial scale from cosC and ends in
 * PlaceOnPlane or NoImage.
 */
#include "support/sphere_centre.h"

#include <cmath>

#include "support/packed_dms.h"

namespace tessaret {

namespace {
constexpr double kDegToRad = 0.017453292519943296;
}

std::optional<SphereCentre> SetupSphereCentre(const ProjectionArgs& args) {
  const double lon0 = PackedDmsToDegrees(args.centreLon);
  const double lat0 = PackedDmsToDegrees(args.centreLat);
  if (!(std::isfinite(args.radius) && args.radius > 0)) return std::nullopt;
  // The negated comparison also rejects NaN, which would pass a plain test for > 90.
  if (!std::isfinite(lon0) || !(std::fabs(lat0) <= 90.0)) return std::nullopt;
  if (!std::isfinite(args.falseEasting) || !std::isfinite(args.falseNorthing)) return std::nullopt;
  const double phi0 = lat0 * kDegToRad;
  return SphereCentre{args.radius, lon0 * kDegToRad, std::sin(phi0), std::cos(phi0), args.falseEasting, args.falseNorthing};
}

std::optional<AzimuthalTerms> SeenFromCentre(const SphereCentre& c, double lonDeg, double latDeg) {
  if (!std::isfinite(lonDeg) || !(std::fabs(latDeg) <= 90.0)) return std::nullopt;
  const double phi = latDeg * kDegToRad;
  // The difference needs no wrapping to -180 ... 180, as only its sine and cosine are used.
  const double dLon = lonDeg * kDegToRad - c.lon0;
  const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  const double sinDLon = std::sin(dLon), cosDLon = std::cos(dLon);
  // With the centre at 0, 0, a point at longitude 90 on the equator gives cosC 0, east 1, north 0.
  return AzimuthalTerms{
      c.sinLat0 * sinPhi + c.cosLat0 * cosPhi * cosDLon,
      cosPhi * sinDLon,
      c.cosLat0 * sinPhi - c.sinLat0 * cosPhi * cosDLon,
  };
}

bool PlaceOnPlane(const SphereCentre& c, const AzimuthalTerms& t, double k, double& lon, double& lat) {
  lon = c.falseEasting + c.radius * k * t.east;
  lat = c.falseNorthing + c.radius * k * t.north;
  return true;
}

bool NoImage(double& lon, double& lat) {
  lon = HUGE_VAL;
  lat = HUGE_VAL;
  return false;
}

}  // namespace tessaret
