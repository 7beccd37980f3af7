// East-west spacing of 3-arc-second posts by latitude.
#pragma once

#include "core/feedback.h"

namespace tessaret {

// Metres between posts at latitude lat, piecewise linear on [30, 70):
// 79 - (lat-30) 0.84, 70.6 - (lat-40) 1.16, 59 - (lat-50) 1.35,
// 45.5 - (lat-60) 1.5. Outside it shows "Error!" and gives 0.
float ColumnSpacingAt(double lat, Feedback& fb);

}  // namespace tessaret
