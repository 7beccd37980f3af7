/*
 * Gives the post spacing at a latitude from four straight pieces.
 */
#include "srtm/column_spacing.h"

namespace tessaret {

float ColumnSpacingAt(double lat, Feedback& fb) {
  // Neighbouring pieces meet: 79 - 10 x 0.84 = 70.6, where the next starts.
  if (lat >= 30 && lat < 40) return static_cast<float>(79 - (lat - 30) * 0.84);
  if (lat >= 40 && lat < 50) return static_cast<float>(70.6 - (lat - 40) * 1.16);
  if (lat >= 50 && lat < 60) return static_cast<float>(59 - (lat - 50) * 1.35);
  if (lat >= 60 && lat < 70) return static_cast<float>(45.5 - (lat - 60) * 1.5);
  fb.message("Error!", "");
  return 0;
}

}  // namespace tessaret
