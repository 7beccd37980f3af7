/*
 * Tests the decoding of angles packed as DDDMMMSSS into decimal degrees.
 */
#include "support/packed_dms.h"

#include <gtest/gtest.h>

namespace tessaret {
namespace {

TEST(PackedDms, DecodesDegreesMinutesSeconds) {
  struct Case {
    double packed, degrees;
  };
  // 37045030.5 splits into 37 degrees, 045 minutes and 030.5 seconds. The sign applies to the
  // whole angle, so -122030000 is -122.5.
  const Case cases[] = {
      {50050000.0, 50.0 + 50.0 / 60.0},
      {9000000.0, 9.0},
      {0.0, 0.0},
      {90000000.0, 90.0},
      {37045030.5, 37.0 + 45.0 / 60.0 + 30.5 / 3600.0},
      {-35020015.0, -(35.0 + 20.0 / 60.0 + 15.0 / 3600.0)},
      {-122030000.0, -122.5},
      {59.0, 59.0 / 3600.0},
      {1000.0, 1.0 / 60.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PackedDmsToDegrees(c.packed), c.degrees) << c.packed;
}

}  // namespace
}  // namespace tessaret
