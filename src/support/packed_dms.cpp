/*
 * Splits a packed angle by its decimal places and adds the pieces up as decimal degrees.
 */
#include "support/packed_dms.h"

#include <cmath>

namespace tessaret {

double PackedDmsToDegrees(double packed) {
  // floor on a negative value would round away from zero, so the magnitude is split.
  const double v = std::fabs(packed);
  const double degrees = std::floor(v / 1e6);
  // 50030000 leaves 30000 here, so 30 minutes and 50.5 degrees.
  const double rest = v - degrees * 1e6;
  const double minutes = std::floor(rest / 1e3);
  const double seconds = rest - minutes * 1e3;
  const double decimal = degrees + minutes / 60.0 + seconds / 3600.0;
  return packed < 0 ? -decimal : decimal;
}

}  // namespace tessaret
