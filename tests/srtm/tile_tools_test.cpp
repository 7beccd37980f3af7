// "Open .hgt", "Open area" and the column spacing.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "platform/jpeg_file.h"
#include "srtm/column_spacing.h"
#include "srtm/hgt_fixture.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_area.h"
#include "srtm/tile_picture.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(OpenHgtFile, ReadsInBlocksMeasuresAndSavesTheJpeg) {
  TempDir dir;
  const auto path =
      testing::WriteTile(dir / "N41E000.hgt", [](int c, int r) { return int16_t(c == 0 && r == 0 ? kVoid : c - r); });
  MeshState mesh;
  RecordingFeedback fb;
  const auto picture = OpenHgtFile(mesh, path, DefaultPalette(), fb);
  EXPECT_EQ(picture, dir / "N41E000.jpg");
  std::vector<std::string> expected;
  // The file is read 128 rows at a time: 128 x 1201 x 2 = 307456 bytes. Nine blocks cover 1152
  // rows and leave 49, which are 117698 bytes.
  for (int k = 0; k < 9; ++k) expected.push_back("AmtTransferred: 307456");
  expected.push_back("AmtTransferred: 117698");  // the last 49 rows
  expected.push_back("LOWEST ELEVATION MIGHT BE INACCURATE!");
  // The void in the corner does not enter the statistics: the lowest value is c - r = -1200 at
  // column 0, row 1200, and not -32768.
  expected.push_back("highest: 1200 lowest: -1200");
  expected.push_back("DrawSrtmImage...");
  EXPECT_EQ(fb.logLines(), expected);
  const RgbImage image = ReadJpeg(picture);
  EXPECT_EQ(image.width, 1201);
  EXPECT_EQ(image.height, 1201);
}

TEST(OpenHgtFile, FirstSampleStartsBothStatistics) {
  TempDir dir;
  // Only the very first sample is 50, so the lowest value comes out as 50 only if that sample is
  // counted. A start from 0 would give 0 instead.
  const auto path = testing::WriteTile(dir / "N41E000.hgt", [](int c, int r) { return int16_t(c == 0 && r == 0 ? 50 : 60); });
  MeshState mesh;
  RecordingFeedback fb;
  ReadTileAsPicture(mesh, path, fb);
  EXPECT_EQ(mesh.HighestElevation, 60);
  EXPECT_EQ(mesh.LowestElevation, 50);
}

TEST(OpenArea, PlacesEveryTileOfTheBox) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  // The southern edge row gets its own value, so that the test can tell whether row 1200 of a tile
  // reaches the grid.
  testing::WriteTile(paths.native(paths.SRTMPath + "N41W001.hgt"), [](int c, int r) { return int16_t(r == 1200 ? 9 : 1); });
  testing::WriteTile(paths.native(paths.SRTMPath + "N42E000.hgt"), [](int, int) { return int16_t(3); });
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  OpenArea(mesh, ParseLetterBox("W001", "E000", "N42", "N41"), paths, viewer, fb);
  EXPECT_EQ(mesh.GridWidth, 2400);
  EXPECT_EQ(mesh.GridHeight, 2400);
  // Adjacent tiles share their edge posts, so two tiles span 2 x 1200 steps but need 2401 posts.
  // GridWidth counts the steps and grid.width() the posts.
  EXPECT_EQ(mesh.grid.width(), 2401);
  // Column 0 is the western edge, and row 1800 lies 600 rows into the second tile from the north,
  // which is N41.
  EXPECT_EQ(mesh.grid[0][1200 + 600], 1);   // N41W001, south-west
  EXPECT_EQ(mesh.grid[1800][600], 3);       // N42E000, north-east
  EXPECT_EQ(mesh.grid[1800][1800], 0);      // N41E000 missing
  EXPECT_EQ(mesh.grid[600][600], 0);        // N42W001 missing
  EXPECT_EQ(mesh.grid[0][2400], 9);         // the tile's southern row
  const auto& log = fb.logLines();
  // Fixed positions in the log pin the order of the lines as well as their text. An extra line
  // near the start would shift them and fail the test.
  EXPECT_EQ(log[4], "aWidth: 2");
  EXPECT_EQ(log[5], "aHeight: 2");
  EXPECT_EQ(log[8], "Processing file: N41W001.hgt");
  EXPECT_EQ(log[9], "Processing file: N41E000.hgt");
  EXPECT_EQ(log[10], paths.SRTMPath + "N41E000.hgt does not exist! Filling with 0.");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Rendering...");
  EXPECT_EQ(log.back(), "2 of 4 tiles were missing and filled with 0.");
  EXPECT_EQ(mesh.HighestElevation, 9);
}

TEST(LetterBounds, ParseAndCountTiles) {
  const LetterBox box = ParseLetterBox("W129", "W100", "N43", "N34");
  EXPECT_EQ(box.left.degrees(), -129);
  EXPECT_EQ(box.widthTiles(), 30);
  EXPECT_EQ(box.heightTiles(), 10);
  // Both bounds count as tiles: W005 to E003 is 3 - (-5) + 1 = 9, and N01 to S02 is 1 - (-2) + 1 =
  // 4.
  EXPECT_EQ(ParseLetterBox("W005", "E003", "N01", "S02").widthTiles(), 9);
  EXPECT_EQ(ParseLetterBox("W005", "E003", "N01", "S02").heightTiles(), 4);
  // A wrong letter and a wrong digit raise different error types.
  EXPECT_THROW(ParseLongitudeBound("X100"), UsageError);
  EXPECT_THROW(ParseLatitudeBound("N4x"), ConversionError);
}

TEST(ColumnSpacingAt, PiecewiseLinearBetween30And70) {
  struct Case {
    double lat;
    float spacing;
  };
  RecordingFeedback fb;
  // The slope changes on the way: the spacing drops by 0.84 a degree from 30 to 40 and by 1.16
  // from 40 to 45, so a single straight line would not pass.
  for (const Case& c : {Case{30, 79}, Case{45, 64.8f}, Case{40, 70.6f}, Case{55, 52.25f}, Case{69.5, 31.25f}})
    EXPECT_FLOAT_EQ(ColumnSpacingAt(c.lat, fb), c.spacing) << c.lat;
  EXPECT_TRUE(fb.messages().empty());
  // The range includes 30 but not 70. Outside it the function returns 0 and shows a message
  // without throwing, so a caller has to expect a spacing of 0.
  EXPECT_EQ(ColumnSpacingAt(70, fb), 0);
  EXPECT_EQ(ColumnSpacingAt(29.9, fb), 0);
  EXPECT_EQ(fb.messages(), (std::vector<std::string>{"Error!", "Error!"}));
}

}  // namespace
}  // namespace tessaret
