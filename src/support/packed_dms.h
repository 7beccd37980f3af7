// Angles packed as degrees x 1000000 + minutes x 1000 + seconds
// (50050000.0 is 50 degrees 50 minutes 0 seconds).
#pragma once

namespace tessaret {

// Decimal degrees of a packed angle; the sign applies to the whole angle.
double PackedDmsToDegrees(double packed);

}  // namespace tessaret
