// GLOBE and SRTM30 grids and tiles: reading and showing, tile names and
// the order of the cut, the patch of SRTM-3 tiles, the SRTM30 batch.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors.h"
#include "core/null_feedback.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "platform/files.h"
#include "srtm/hgt_fixture.h"
#include "srtm/srtm3_file.h"
#include "world_fixture.h"
#include "worlddata/coarse_grid_files.h"
#include "worlddata/coarse_patch.h"

namespace tessaret {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Gives every sample its own mix of column and row, base + c - r, so a reader that swapped the two
// would be caught: with base 50, column 3 of row 1 is 52, but column 1 of row 3 is 48. The rows
// are written one after another, 120 x 120 samples of 2 bytes, 28800 bytes in all.
std::vector<uint8_t> SmallTileBytes(int16_t base) {
  ByteWriter w;
  for (int r = 0; r < 120; ++r)
    for (int c = 0; c < 120; ++c) w.i16(int16_t(base + c - r));
  return w.bytes();
}

TEST(CoarseTileName, SouthWestCornerNames) {
  // Each case holds longitude, latitude and name, while the name puts latitude first, with two
  // digits, then longitude with three. Zero counts as north and east.
  const std::vector<std::tuple<int, int, std::string>> cases = {
      {-180, -61, "S61W180.s30"}, {-121, -90, "S90W121.s30"}, {5, 3, "N03E005.s30"},
      {-75, 45, "N45W075.s30"},   {120, -9, "S09E120.s30"},   {0, 0, "N00E000.s30"}};
  for (const auto& [lon, lat, name] : cases) EXPECT_EQ(CoarseTileName(lon, lat, ".s30"), name);
}

TEST(ReadCoarseGrid, SmallTilesRoundTripAndNamesGiveTheCorner) {
  TempDir dir;
  WriteBytes(dir / "S05W071.s30", SmallTileBytes(50));
  RecordingFeedback fb;
  TSmallSrtm30File tile;
  EXPECT_TRUE(ReadCoarseGrid(CoarseGrid::SmallSrtm30, dir / "S05W071.s30", tile, fb));
  // The corner comes from the file name alone, since the bytes hold nothing but samples: S05W071
  // gives latitude -5 and longitude -71.
  EXPECT_EQ(tile.lon, -71);
  EXPECT_EQ(tile.lat, -5);
  EXPECT_EQ(tile.data[3][1], 52);
  WriteSmallSrtm30File(dir / "copy.s30", tile, fb);
  // Writing the tile back must give the same bytes, which ties the writer to the reader's byte
  // order and row order.
  EXPECT_EQ(ReadBytes(dir / "copy.s30"), SmallTileBytes(50));
  // Misnamed: the message, the read goes on, the result says so.
  WriteBytes(dir / "X05W071.s30", SmallTileBytes(0));
  EXPECT_FALSE(ReadCoarseGrid(CoarseGrid::SmallSrtm30, dir / "X05W071.s30", tile, fb));
  EXPECT_EQ(fb.messages().back(), "X05W071.s30 is not named correctly! (lat)");
  // Big SRTM30 grids are big-endian.
  std::vector<uint8_t> big(7200 * 3600 * 2, 0);
  // The two bytes differ so that the order shows: 01 02 must read as 0x0102 = 258, whereas swapped
  // they would give 513.
  big[0] = 0x01;
  big[1] = 0x02;
  WriteBytes(dir / "w180s60.hgt", big);
  TBigSrtm30File grid;
  ReadCoarseGrid(CoarseGrid::BigSrtm30, dir / "w180s60.hgt", grid, fb);
  EXPECT_EQ(grid.data[0][0], 0x0102);
}

TEST(ShowCoarseGrid, StatisticsAndTheViewerGrid) {
  RecordingFeedback fb;
  MeshState mesh;
  TSmallSrtm30File small;
  small.width = small.height = 120;
  small.data.resize(120, 120, 5);
  small.data[7][9] = -40;
  small.data[8][9] = 15001;
  ShowCoarseGrid(CoarseGrid::SmallSrtm30, small, mesh, fb);
  EXPECT_EQ(mesh.HighestElevation, 15001);
  // The -40 does not count here: for a small tile the lowest elevation stays at 0. The big GLOBE
  // grid further down does report its -500.
  EXPECT_EQ(mesh.LowestElevation, 0);
  EXPECT_EQ(small.data[7][9], -40);  // small tiles keep negative samples
  // The viewer grid is one column and one row larger than the tile, and its far corner, which no
  // sample reaches, is 0.
  EXPECT_EQ(mesh.grid.width(), 121);
  EXPECT_EQ(mesh.grid[8][9], 15001);
  EXPECT_EQ(mesh.grid[120][120], 0);
  // Once the maximum has passed 15000, every sample scanned after it (column
  // by column) logs the line, not only the one that raised it.
  const auto& log = fb.logLines();
  // The first line comes from row 9 of column 8, then 110 lines follow for rows 10 to 119 of that
  // column, then 111 x 120 = 13320 for columns 9 to 119, and the summary closes the log. So column
  // 9 begins at index 1 + 110 = 111.
  ASSERT_EQ(log.size(), 1u + (120 - 10) + 111 * 120 + 1);
  EXPECT_EQ(log[0], "15001 > 15000 at 8 | 9");
  EXPECT_EQ(log[1], "15001 > 15000 at 8 | 10");
  EXPECT_EQ(log[111], "15001 > 15000 at 9 | 0");
  EXPECT_EQ(log[log.size() - 2], "15001 > 15000 at 119 | 119");
  EXPECT_EQ(log.back(), "highestElevation: 15001 lowestElevation: 0");
  TBigGlobeFile big;
  big.width = 3;
  big.height = 2;
  big.data.resize(3, 2, 20);
  big.data[1][1] = -500;
  ShowCoarseGrid(CoarseGrid::BigGlobe, big, mesh, fb);
  EXPECT_EQ(mesh.LowestElevation, -500);
  // Showing a big grid changes the caller's data: the negative sample becomes 0 after it has
  // counted for the minimum.
  EXPECT_EQ(big.data[1][1], 0);
  EXPECT_EQ(mesh.GridWidth, 3);
}

TEST(CutSrtm30Tiles, FirstAndLastTilesOfAGridAtTheSouthWestCorner) {
  TempDir dir;
  TBigSrtm30File big;
  big.width = 7200;
  big.height = 3600;
  big.lon = -180;
  // The grid's latitude is its north edge, while tiles are named by their south-west corner. The
  // first tile is therefore S61, and the last one, 59 columns east and 29 rows further south, is
  // S90W121.
  big.lat = -60;
  big.data.resize(7200, 3600, 0);
  // The sum can reach 7199 * 3 + 3599 * 7 = 46790, too much for 16 bits, so the remainder keeps
  // every sample in range.
  for (int c = 0; c < 7200; ++c)
    for (int r = 0; r < 3600; ++r) big.data[c][r] = int16_t((c * 3 + r * 7) % 30000);
  RecordingFeedback fb;
  CutSrtm30Tiles(big, dir.path(), fb);
  EXPECT_EQ(fb.logLines().front(), "filename: S61W180.s30");
  EXPECT_EQ(fb.logLines().back(), "filename: S90W121.s30");
  // 7200 / 120 = 60 tiles across and 3600 / 120 = 30 down make 1800. They are cut from west to
  // east and then southward, so index 60 starts the second row.
  EXPECT_EQ(fb.logLines().size(), 1800u);
  EXPECT_EQ(fb.logLines()[60], "filename: S62W180.s30");
  TSmallSrtm30File last;
  ReadCoarseGrid(CoarseGrid::SmallSrtm30, dir / "S90W121.s30", last, fb);
  for (auto [c, r] : {std::pair{0, 0}, std::pair{119, 119}, std::pair{5, 100}})
    EXPECT_EQ(last.data[c][r], big.data[59 * 120 + c][29 * 120 + r]);
}

TEST(PatchWithCoarseTile, OnlyEveryTenthNegativeSampleUpTo1190) {
  TSrtm3File srtm;
  srtm.width = srtm.height = 1201;
  srtm.data.resize(1201, 1201, -1);
  TSrtm3File coarse;
  coarse.data.resize(120, 120, 9);
  coarse.data[3][4] = 33;
  srtm.data[20][20] = 5;  // not negative: stays
  // Coarse sample (c, r) goes to (10c, 10r), so (3, 4) lands on (30, 40) and the last one, (119,
  // 119), on (1190, 1190). All 14400 targets are negative except (20, 20), hence the 1.
  EXPECT_EQ(PatchWithCoarseTile(srtm, coarse), 120 * 120 - 1);
  EXPECT_EQ(srtm.data[30][40], 33);
  EXPECT_EQ(srtm.data[20][20], 5);
  EXPECT_EQ(srtm.data[31][40], -1);
  EXPECT_EQ(srtm.data[1190][1190], 9);
  EXPECT_EQ(srtm.data[1200][1200], -1);
}

// The patch shows each coarse tile in the viewer as it reads it, then fills
// every tenth negative sample from it.
TEST(PatchSrtm3WithSrtm30, ShowsTheCoarseTileThenPatchesAndMovesTheSource) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  fs::create_directories(dir / "voids" / "fixed");
  fs::create_directories(dir / "s30");
  // The only void lies at column 30, row 10, a multiple of ten both ways, so coarse sample (3, 1)
  // = 50 + 3 - 1 = 52 must fill it.
  testing::WriteTile(dir / "voids" / "N34E126.hgt", [](int c, int r) { return int16_t(c == 30 && r == 10 ? -32768 : 5); });
  WriteBytes(dir / "s30" / "N34E126.s30", SmallTileBytes(50));
  MeshState mesh;
  ViewState view;
  RecordingFeedback fb;
  EXPECT_EQ(PatchSrtm3WithSrtm30((dir / "voids").string(), (dir / "s30").string(), paths, mesh, view, fb).tiles, 1);
  const auto& log = fb.logLines();
  // The highest sample is 50 + 119 - 0 = 169. The lowest would be -69, but a small tile reports 0.
  const auto shown = std::find(log.begin(), log.end(), "highestElevation: 169 lowestElevation: 0");
  ASSERT_NE(shown, log.end());
  EXPECT_LT(shown, std::find(log.begin(), log.end(), "height 120"));
  EXPECT_EQ(mesh.GridWidth, 120);
  EXPECT_EQ(mesh.grid.width(), 121);
  TSrtm3File patched;
  ReadSrtm3File(dir / "voids" / "fixed" / "N34E126.hgt", patched, fb);
  EXPECT_EQ(patched.data[30][10], 52);
  EXPECT_EQ(patched.data[31][10], 5);
  EXPECT_TRUE(fs::exists(dir / "voids" / "done" / "N34E126.hgt"));
}

TEST(Srtm30FixBatch, RepairsEachTileAndMovesItsSource) {
  TempDir dir;
  Paths paths;
  paths.ExeDir = dir.path().string() + "/";
  Srtm30FixSettings s;
  s.lakeIni = (dir / "lakeelevations.ini").string();
  s.shorelines = (dir / "littleendian.b").string();
  s.tilesDir = (dir / "tiles").string();
  s.fixedDir = (dir / "fixed").string();
  s.testDir = (dir / "test").string();
  // Only the tiles and fixed folders are made beforehand. The test folder and the lake ini do not
  // exist when the batch starts.
  fs::create_directories(dir / "tiles");
  fs::create_directories(dir / "fixed");
  WriteBytes(dir / "littleendian.b", GshhsBytes({{1, 1, {{50.5, 40.0}, {51.0, 40.0}, {51.0, 41.0}, {50.5, 41.0}}}}));
  WriteBytes(dir / "tiles" / "N40E050.s30", SmallTileBytes(-60));  // sea and land, some below 0
  MeshState mesh;
  ViewState view;
  RecordingFeedback fb;
  EXPECT_EQ(Srtm30FixBatch(s, paths, mesh, view, {}, fb).tiles, 1);
  EXPECT_TRUE(fs::exists(dir / "test" / "N40E050.s30"));
  EXPECT_TRUE(fs::exists(dir / "Srtm30FixLog.txt"));
  TSmallSrtm30File fixed;
  ReadCoarseGrid(CoarseGrid::SmallSrtm30, dir / "fixed" / "N40E050.s30", fixed, fb);
  for (int c = 0; c < 120; ++c)
    for (int r = 0; r < 120; ++r) {
      const int16_t before = int16_t(-60 + c - r);
      if (c <= 59) {
        // West of column 60 the input is at most -60 + 59 - 0 = -1, so these sea samples must come
        // back unchanged.
        ASSERT_EQ(fixed.data[c][r], before > 0 ? 0 : before) << c << "," << r;  // sea
      } else if (c >= 61 && r >= 1) {
        // Column 60 (longitude 50.5) and row 0 (latitude 41) lie on the edge of the land box and
        // are left out. Inside it, a sample such as -60 + 61 - 1 = 0 has to be lifted to at least
        // 1.
        ASSERT_GE(fixed.data[c][r], 1) << c << "," << r;  // land
      }
    }
}

}  // namespace
}  // namespace tessaret
