/*
 * Pins the generator's exact sequence, so a change to its arithmetic shows.
 */
#include "core/random.h"

#include <gtest/gtest.h>

namespace tessaret {
namespace {

TEST(Random, SequenceFromSeedZero) {
  Random r;
  const uint32_t expected[] = {0, 3, 86, 20, 27};
  for (uint32_t e : expected) EXPECT_EQ(r.draw(100), e);
  EXPECT_EQ(r.seed(), 1172187917u);
}

TEST(Random, RangeAddsTheLowerBound) {
  // Both start from the same seed and advance in step: range(-5, 5) is draw(10) - 5, giving -5 to
  // 4.
  Random a, b;
  for (int i = 0; i < 100; ++i) {
    const int v = a.range(-5, 5);
    EXPECT_EQ(v, -5 + static_cast<int>(b.draw(10)));
    EXPECT_GE(v, -5);
    EXPECT_LT(v, 5);
  }
}

}  // namespace
}  // namespace tessaret
