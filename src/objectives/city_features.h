// The features a city objective is made of: the feature table and the
// offsets of the one feature of each city post.
#pragma once

#include <array>
#include <cstdint>

#include "core/random.h"

namespace tessaret {

struct CityFeature {
  int featureCt = 0;  // feature CT index
  int classByte3 = 0, classByte4 = 0;
  int facing = 0;     // 0, 90, 180 or 270
  bool operator==(const CityFeature&) const = default;
};

struct FeetOffset {
  long double x = 0, y = 0;
};

inline constexpr int kCityFeatureKinds = 70;
inline constexpr int kCityFeatureOffsets = 7;

// Row k of the feature table: feature CT index and class bytes 3 and 4.
CityFeature CityFeatureRow(int k);
// Row k of the offsets, in feet.
FeetOffset CityFeatureOffset(int k);

// draw(70) discarded, RandomRange(0, 70) picks the table row, draw(4)
// discarded, RandomRange(0, 4) picks the facing.
CityFeature PickCityFeature(Random& random);

}  // namespace tessaret
