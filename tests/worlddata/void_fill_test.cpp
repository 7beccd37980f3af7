// The two-dimensional void fill: valid samples untouched, holes in a real
// tile filled close to the truth (no worse than GDAL's gdal_fillnodata.py on
// the same holes), edge cases of empty, full and sparse grids.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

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

// The holes of bench/worlddata_void_fill_vs_gdal.sh, cut into the real tile
// with its sea set to 0. The bounds are the mean and largest error of
// gdal_fillnodata.py (-md 600) measured there on the same holes.
using HoleMask = std::vector<std::vector<bool>>;  // [column][row]: cut

struct HoleCase {
  std::string name;
  std::function<HoleMask(const TSrtmGrid& truth)> cut;
  double gdalMean;
  int gdalLargest;
};

HoleMask MaskWhere(const std::function<bool(int c, int r)>& inside) {
  HoleMask m(kHgtSize, std::vector<bool>(kHgtSize));
  for (int c = 0; c < kHgtSize; ++c)
    for (int r = 0; r < kHgtSize; ++r) m[c][r] = inside(c, r);
  return m;
}

// Every sample within 10 (in both directions) of a land sample beside the
// sea, in the upper 800 rows.
HoleMask NearCoast(const TSrtmGrid& t) {
  const auto land = [&](int c, int r) { return t[c][r] > 0; };
  HoleMask m(kHgtSize, std::vector<bool>(kHgtSize));
  for (int c = 0; c < kHgtSize; ++c)
    for (int r = 0; r < 800; ++r) {
      bool coast = false;
      for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int x = c + dc, y = r + dr;
        coast |= x >= 0 && y >= 0 && x < kHgtSize && y < kHgtSize && !land(x, y);
      }
      if (!land(c, r) || !coast) continue;
      for (int a = std::max(0, c - 10); a <= std::min(kHgtSize - 1, c + 10); ++a)
        for (int b = std::max(0, r - 10); b <= std::min(799, r + 10); ++b) m[a][b] = true;
    }
  return m;
}

bool InDiscs(int c, int r) {
  const int discs[][3] = {{200, 150, 60}, {500, 250, 110}, {900, 120, 45}, {1000, 500, 80},
                          {350, 620, 70}, {700, 700, 30},  {150, 900, 50}};
  for (const auto& d : discs)
    if ((c - d[0]) * (c - d[0]) + (r - d[1]) * (r - d[1]) <= d[2] * d[2]) return true;
  return false;
}

TEST(FillVoids, NoWorseThanGdalOnHolesOverTheCoast) {
  const auto path = RealData("N34E126.hgt");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real data at " << path;
  NullFeedback fb;
  TSrtm3File tile;
  ReadSrtm3File(path, tile, fb);
  TSrtmGrid truth = tile.data;
  for (int c = 0; c < kHgtSize; ++c)
    for (int r = 0; r < kHgtSize; ++r) truth[c][r] = std::max<int16_t>(truth[c][r], 0);
  const std::vector<HoleCase> cases = {
      {"ellipse of 900 x 700 samples",
       [](const TSrtmGrid&) {
         return MaskWhere([](int c, int r) {
           return std::pow((c - 600) / 450.0, 2) + std::pow((r - 650) / 350.0, 2) <= 1;
         });
       },
       12.60, 185},
      {"strip along the coast", NearCoast, 1.99, 23},
      {"seven discs", [](const TSrtmGrid&) { return MaskWhere(InDiscs); }, 3.91, 48},
  };
  for (const HoleCase& hole : cases) {
    SCOPED_TRACE(hole.name);
    const HoleMask mask = hole.cut(truth);
    TSrtmGrid holed = truth;
    int64_t cut = 0;
    for (int c = 0; c < kHgtSize; ++c)
      for (int r = 0; r < kHgtSize; ++r)
        if (mask[c][r]) holed[c][r] = kVoid, ++cut;
    TSrtmGrid filled = holed;
    const VoidFillResult result = FillVoids(filled);
    EXPECT_EQ(result.voids, cut);
    EXPECT_EQ(result.filled, cut);
    double sum = 0;
    int largest = 0, changed = 0;
    for (int c = 0; c < kHgtSize; ++c)
      for (int r = 0; r < kHgtSize; ++r) {
        if (holed[c][r] != kVoid) {
          changed += filled[c][r] != truth[c][r];
          continue;
        }
        const int e = std::abs(filled[c][r] - truth[c][r]);
        sum += e;
        largest = std::max(largest, e);
      }
    EXPECT_EQ(changed, 0);
    EXPECT_LE(sum / double(cut), hole.gdalMean);
    EXPECT_LE(largest, hole.gdalLargest);
    TSrtmGrid again = holed;
    FillVoids(again);
    EXPECT_EQ(again, filled) << "the fill is not deterministic";
  }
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
  // A tilted plane across a hole is kept too.
  TSrtmGrid plane(40, 30);
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 30; ++r) plane[c][r] = int16_t(100 + 3 * c - 2 * r);
  holed = plane;
  for (int c = 12; c < 31; ++c)
    for (int r = 8; r < 21; ++r) holed[c][r] = kVoid;
  FillVoids(holed);
  EXPECT_EQ(holed, plane);
  // One valid sample in a corner of a larger grid: most voids lie on none of
  // the lines through it and are filled from the voids filled first.
  TSrtmGrid sparse(50, 40, kVoid);
  sparse[0][0] = -12;
  const VoidFillResult s = FillVoids(sparse);
  EXPECT_EQ(s.filled, 50 * 40 - 1);
  EXPECT_EQ(sparse, TSrtmGrid(50, 40, -12));
}

}  // namespace
}  // namespace tessaret
