// Land-use tiles: names and order at the corners, the cut from the grid and
// straight from the image, tiles read back, and the two-byte conversion.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "worlddata/land_use_tiles.h"

namespace tessaret {
namespace {

using namespace testing;

// Arguments are the tile row from the north and the column from the west. Latitude is 89 - row and
// longitude column - 180, the south-west corner: row 80, column 190 gives N09E010.
TEST(LandUseTileName, CornersOfTheWorld) {
  EXPECT_EQ(LandUseTileName(0, 0), "N89W180.fdd");
  EXPECT_EQ(LandUseTileName(179, 359), "S90E179.fdd");
  EXPECT_EQ(LandUseTileName(89, 180), "N00E000.fdd");
  EXPECT_EQ(LandUseTileName(90, 179), "S01W001.fdd");
  EXPECT_EQ(LandUseTileName(80, 190), "N09E010.fdd");
}

TEST(CutLandUseTiles, FromTheGridAndFromTheImageTheSameTilesInOrder) {
  const LandUseLayout small{4, 3, 2};  // 12 x 8 bytes
  TempDir dir;
  std::vector<uint8_t> image(small.bytes());
  // Each byte holds its own offset, so a sample tells where it came from. Column 5 of row 2 is 2 *
  // 12 + 5 = 29.
  for (std::size_t k = 0; k < image.size(); ++k) image[k] = uint8_t(k);
  WriteBytes(dir / "goge2_0ll.img", image);
  RecordingFeedback fb;
  MeshState mesh;
  const TNormalGrid grid = ReadLandUseImage(dir / "goge2_0ll.img", mesh, fb, small);
  EXPECT_EQ(grid[5][2], 2 * 12 + 5);
  EXPECT_EQ(mesh.GridWidth, 12);
  // The highest elevation is 100 although the largest byte is 95, so it is not measured from the
  // image.
  EXPECT_EQ(mesh.HighestElevation, 100);
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  CutLandUseTiles(grid, dir / "a", fb, small);
  const std::vector<std::string> names{"filename: N89W180.fdd", "filename: N89W179.fdd", "filename: N89W178.fdd",
                                       "filename: N88W180.fdd", "filename: N88W179.fdd", "filename: N88W178.fdd"};
  // Only the last six log lines are compared, since reading the image may log before the cut.
  EXPECT_EQ(std::vector<std::string>(fb.logLines().end() - 6, fb.logLines().end()), names);
  CutLandUseImageTiles(dir / "goge2_0ll.img", dir / "b", fb, small);
  for (const char* name : {"N89W180.fdd", "N88W178.fdd"})
    EXPECT_EQ(ReadBytes(dir / "a" / name), ReadBytes(dir / "b" / name));
  // Tile (1, 2): rows 4..7, columns 8..11.
  const auto tile = ReadBytes(dir / "a" / "N88W178.fdd");
  ASSERT_EQ(tile.size(), 16u);
  // A tile is stored row by row from its north-west corner: 4 * 12 + 8 = 56 comes first and 7 * 12
  // + 11 = 95 last.
  EXPECT_EQ(tile[0], uint8_t(4 * 12 + 8));
  EXPECT_EQ(tile[15], uint8_t(7 * 12 + 11));
}

TEST(ReadLandCoverTile, ReadsAndShowsATile) {
  TempDir dir;
  std::vector<uint8_t> bytes(14400);
  bytes[120 * 3 + 2] = 77;  // row 3, column 2
  WriteBytes(dir / "S05W071.fdd", bytes);
  RecordingFeedback fb;
  TLandCoverFile tile;
  EXPECT_TRUE(ReadLandCoverTile(dir / "S05W071.fdd", tile, fb));
  EXPECT_EQ(tile.lon, -71);
  EXPECT_EQ(tile.lat, -5);
  // The file runs row by row but data is indexed column first, so byte 120 * 3 + 2 turns up at
  // [2][3].
  EXPECT_EQ(tile.data[2][3], 77);
  MeshState mesh;
  const TNormalGrid view = ShowLandCoverTile(tile, mesh);
  EXPECT_EQ(view.width(), 121);
  EXPECT_EQ(view[2][3], 77);
  EXPECT_EQ(mesh.HighestElevation, 255);
}

TEST(ConvertTwoByteRaster, ValuesAboveOneHundredOrBelowZeroBecomeZeroAndTheLastBlockIsPadded) {
  TempDir dir;
  ByteWriter w;
  // The first block is exactly 43200 samples and cycles through 100, 101 and -1, so the upper
  // limit is tested on both sides: 100 stays and 101 becomes 0.
  for (int k = 0; k < 43200; ++k) w.i16(int16_t(k % 3 == 0 ? 100 : (k % 3 == 1 ? 101 : -1)));
  for (int v : {7, 100, 101, -1}) w.i16(int16_t(v));  // a short last block
  WriteBytes(dir / "in.bin", w.bytes());
  RecordingFeedback fb;
  ConvertTwoByteRaster(dir / "in.bin", dir / "out.bin", fb);
  const auto out = ReadBytes(dir / "out.bin");
  // Each sample becomes one byte. The four samples of the second block still give 43200 bytes,
  // with zeros from offset 43204 to the end.
  ASSERT_EQ(out.size(), 2u * 43200);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[43200], 7);
  EXPECT_EQ(out[43201], 100);
  EXPECT_EQ(out[43202], 0);
  EXPECT_EQ(out[43204], 0);  // padding
  EXPECT_EQ(out.back(), 0);
}

}  // namespace
}  // namespace tessaret
