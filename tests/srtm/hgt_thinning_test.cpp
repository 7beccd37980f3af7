/*
 * Checks the thinning of SRTM-3 tiles, where five source samples along a row or column give two
 * output posts: sample 5p passes through as post 2p, and samples 5p + 2 and 5p + 3 are averaged
 * into post 2p + 1. The ReadHgtAs480 tests write a synthetic tile to a temporary folder and read
 * it back as a grid indexed [column][row]. The ThinLines tests need no file: they pass three
 * source rows directly and collect the posts through a callback.
 */
#include "srtm/hgt_thinning.h"

#include <gtest/gtest.h>

#include <array>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "srtm/hgt_fixture.h"
#include "srtm/srtm3_file.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(ReadHgtAs480, FirstRowOfARamp) {
  TempDir dir;
  RecordingFeedback fb;
  const auto path = testing::WriteTile(dir / "N41E000.hgt", [](int c, int) { return int16_t(100 + c); });
  TSrtmGrid g;
  ReadHgtAs480(path, g, fb);
  ASSERT_EQ(g.width(), 481);
  ASSERT_EQ(g.height(), 481);
  EXPECT_EQ(g[0][0], 100);
  EXPECT_EQ(g[1][0], 102);  // (102 + 103) div 2
  EXPECT_EQ(g[2][0], 105);
  EXPECT_EQ(g[3][0], 107);
}

// Every post of a tile whose samples all differ, against the thinning table.
TEST(ReadHgtAs480, EveryPostFollowsTheRasterTable) {
  TempDir dir;
  RecordingFeedback fb;
  // Values run from about -2400 to 3600, so the integer division is also checked on negative sums,
  // where it truncates toward zero.
  auto s = [](int c, int r) { return int16_t(c * 3 - r * 2 + (r % 7) * (c % 5)); };
  const auto path = testing::WriteTile(dir / "N41E000.hgt", s);
  TSrtmGrid g;
  ReadHgtAs480(path, g, fb);
  for (int p = 0; p < 240; ++p)
    for (int q = 0; q < 240; ++q) {
      const int c0 = 5 * p, c2 = 5 * p + 2, c3 = 5 * p + 3, a = 5 * q, b = 5 * q + 2, c = 5 * q + 3;
      ASSERT_EQ(g[2 * p][2 * q], s(c0, a));
      ASSERT_EQ(g[2 * p + 1][2 * q], (s(c2, a) + s(c3, a)) / 2);
      ASSERT_EQ(g[2 * p][2 * q + 1], (s(c0, b) + s(c0, c)) / 2);
      ASSERT_EQ(g[2 * p + 1][2 * q + 1], (s(c2, b) + s(c3, b) + s(c2, c) + s(c3, c)) / 4);
    }
  // The 240 groups of five fill posts 0 to 479; the last column and row of the 481 square stay 0.
  for (int k = 0; k < 481; ++k) {
    EXPECT_EQ(g[480][k], 0);
    EXPECT_EQ(g[k][480], 0);
  }
  EXPECT_EQ(fb.events().back().kind, RecordingFeedback::Event::StagePosition);
  EXPECT_EQ(fb.events().back().value, 0);
}

TEST(ReadHgtAs480, AveragesTakeOnlyValidPosts) {
  TempDir dir;
  RecordingFeedback fb;
  const auto path = testing::WriteTile(dir / "N41E000.hgt", [](int c, int r) {
    return int16_t(c == 2 && r == 0 ? kVoid : 11);
  });
  TSrtmGrid g;
  ReadHgtAs480(path, g, fb);
  EXPECT_EQ(g[1][0], 11);  // the void beside it is left out, not averaged into -16378
  EXPECT_EQ(g[0][0], 11);
}

TEST(ReadHgtAs480, ShortTileIsAFileError) {
  TempDir dir;
  RecordingFeedback fb;
  // Thinning draws on source rows up to 5 * 239 + 3 = 1198, which 1199 rows would just hold; the
  // tile must still be refused.
  const auto path = testing::WriteTile(dir / "N41E000.hgt", [](int, int) { return int16_t(1); }, 1199);
  TSrtmGrid g;
  EXPECT_THROW(ReadHgtAs480(path, g, fb), FileError);
}

TEST(ThinLines, MeshFormAveragesAlongTheColumnOnly) {
  // Entries 1 and 4 are never averaged. At post [1][1] the raster form takes four samples, 240 / 4
  // = 60, and the mesh form only entry 2 of b and c, 100 / 2 = 50.
  const std::array<int16_t, 5> a{0, 0, 10, 20, 0}, b{4, 0, 30, 50, 0}, c{8, 0, 70, 90, 0};
  std::array<std::array<int32_t, 2>, 2> raster{}, mesh{};
  ThinLines(ThinningForm::Raster, a, b, c, 1, [&](int x, int r, int32_t v) { raster[x][r] = v; });
  ThinLines(ThinningForm::Mesh, a, b, c, 1, [&](int x, int r, int32_t v) { mesh[x][r] = v; });
  EXPECT_EQ(raster[0][0], 0);
  EXPECT_EQ(raster[1][0], 15);
  EXPECT_EQ(raster[0][1], 6);
  EXPECT_EQ(raster[1][1], (30 + 50 + 70 + 90) / 4);
  EXPECT_EQ(mesh[1][1], (30 + 70) / 2);
  EXPECT_EQ(mesh[0][1], 6);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

// The averages of the thinning with voids left out, against voids counted
// as numbers: one line of five posts per case, the odd output posts compared.
TEST(ThinLines, AveragesOfValidPostsOnly) {
  struct Case {
    std::array<int16_t, 5> a, b, c;  // source rows 5q, 5q + 2, 5q + 3 of one column pair
    int32_t rowMean, columnMean, rasterMean, meshMean;  // [1][0], [0][1], [1][1] raster, [1][1] mesh
  };
  constexpr int16_t V = kVoid;
  // In the second case the row mean keeps only 20 and the column mean only 60; the raster mean is
  // (50 + 70) / 2 = 60 and the mesh mean keeps only 70. The fourth has nothing valid to average,
  // so the void itself comes out.
  const Case cases[] = {
      {{1, 0, 10, 20, 0}, {30, 0, 40, 50, 0}, {60, 0, 70, 80, 0}, 15, 45, 60, 55},
      {{1, 0, V, 20, 0}, {V, 0, V, 50, 0}, {60, 0, 70, V, 0}, 20, 60, 60, 70},
      {{1, 0, 10, V, 0}, {30, 0, 40, V, 0}, {V, 0, V, V, 0}, 10, 30, 40, 40},
      {{1, 0, V, V, 0}, {V, 0, V, V, 0}, {V, 0, V, V, 0}, V, V, V, V},
      {{1, 0, -3, V, 0}, {-5, 0, V, -6, 0}, {V, 0, 7, V, 0}, -3, -5, 0, 7},  // truncated toward zero
  };
  for (const Case& c : cases) {
    for (ThinningForm form : {ThinningForm::Raster, ThinningForm::Mesh}) {
      std::array<std::array<int32_t, 2>, 2> out{};
      ThinLines(form, c.a, c.b, c.c, 1, [&](int x, int row, int32_t v) { out[x][row] = v; }, VoidRule::ValidOnly);
      EXPECT_EQ(out[0][0], c.a[0]);
      EXPECT_EQ(out[1][0], c.rowMean);
      EXPECT_EQ(out[0][1], c.columnMean);
      EXPECT_EQ(out[1][1], form == ThinningForm::Raster ? c.rasterMean : c.meshMean);
    }
  }
  // Counted as numbers, as the tile thinning of the projections has them.
  std::array<int32_t, 2> row{};
  // Without VoidRule::ValidOnly the void enters the sum as -32768, giving -16374. The callback
  // receives row 1 as well, hence the filter on row 0.
  const Case& voidy = cases[1];
  ThinLines(ThinningForm::Raster, voidy.a, voidy.b, voidy.c, 1, [&](int x, int r, int32_t v) {
    if (r == 0) row[x] = v;
  });
  EXPECT_EQ(row[1], (-32768 + 20) / 2);
}

}  // namespace
}  // namespace tessaret
