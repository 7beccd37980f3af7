// The two-dimensional void fill: valid samples untouched, holes in a real
// tile filled close to the truth, edge cases of empty and full grids.
#include <gtest/gtest.h>

#include <cmath>

#include "core/null_feedback.h"
#include "srtm/srtm3_file.h"
#include "world_fixture.h"
#include "worlddata/void_fill.h"

namespace tessaret {
namespace {

using namespace testing;

TEST(FillVoids, FillsHolesInARealTileCloseToTheTruth) {
  const auto path = RealData("N34E126.hgt");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real data at " << path;
  NullFeedback fb;
  TSrtm3File truth;
  ReadSrtm3File(path, truth, fb);
  TSrtmGrid holed = truth.data;
  // A square hole, a long thin one and one on the tile's edge.
  auto cut = [&](int c0, int r0, int w, int h) {
    for (int c = c0; c < c0 + w; ++c)
      for (int r = r0; r < r0 + h; ++r) holed[c][r] = kVoid;
  };
  cut(300, 300, 80, 80);
  cut(700, 900, 250, 12);
  cut(0, 500, 40, 60);
  TSrtmGrid filled = holed;
  const VoidFillResult result = FillVoids(filled);
  EXPECT_EQ(result.voids, 80 * 80 + 250 * 12 + 40 * 60);
  EXPECT_EQ(result.filled, result.voids);
  double sum = 0;
  int largest = 0;
  for (int c = 0; c < kHgtSize; ++c)
    for (int r = 0; r < kHgtSize; ++r) {
      if (holed[c][r] != kVoid) {
        ASSERT_EQ(filled[c][r], truth.data[c][r]) << c << "," << r;
        continue;
      }
      const int e = std::abs(filled[c][r] - truth.data[c][r]);
      sum += e;
      largest = std::max(largest, e);
    }
  const double mean = sum / double(result.voids);
  EXPECT_LT(mean, 5.0);
  EXPECT_LT(largest, 60);
}

TEST(FillVoids, GridsWithoutVoidsOrWithoutValidSamples) {
  TSrtmGrid none(5, 5, 7);
  EXPECT_EQ(FillVoids(none).voids, 0);
  EXPECT_EQ(none, TSrtmGrid(5, 5, 7));
  TSrtmGrid all(5, 5, kVoid);
  const VoidFillResult r = FillVoids(all);
  EXPECT_EQ(r.voids, 25);
  EXPECT_EQ(r.filled, 0);
  EXPECT_EQ(all, TSrtmGrid(5, 5, kVoid));
  // One valid sample: every void takes its value.
  TSrtmGrid one(4, 3, kVoid);
  one[2][1] = 40;
  FillVoids(one);
  EXPECT_EQ(one, TSrtmGrid(4, 3, 40));
  // A linear ramp across a hole is kept.
  TSrtmGrid ramp(30, 30);
  for (int c = 0; c < 30; ++c)
    for (int r = 0; r < 30; ++r) ramp[c][r] = int16_t(10 * c);
  TSrtmGrid holed = ramp;
  for (int c = 10; c < 20; ++c)
    for (int r = 5; r < 25; ++r) holed[c][r] = kVoid;
  FillVoids(holed);
  EXPECT_EQ(holed, ramp);
}

}  // namespace
}  // namespace tessaret
