// Where the samples of a 1 x 1 degree tile of N intervals per degree stand,
// as points of the shifted frame for the polygon tests.
#pragma once

#include "worlddata/gshhs_poly.h"

namespace tessaret {

// Sample (c, r) of the tile with south-west corner (lon, lat): x = lon +
// c/N - 10.6, y = lat + (N - r)/N, computed in double and stored as floats.
inline GshhsPoint SamplePoint(int lon, int lat, int c, int r, int N) {
  const double s = 1.0 / N;
  return {static_cast<float>(lon + c * s - kShiftedFrameOffset), static_cast<float>(lat + (N - r) * s)};
}

}  // namespace tessaret
