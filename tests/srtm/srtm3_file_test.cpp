/*
 * Tests the naming, writing and reading of SRTM elevation tiles in .hgt files. The name tests turn
 * a corner into a tile name and back. The file tests write tiles into a temporary folder, read
 * them back and compare samples, corner, log lines and messages, with damaged, misnamed and
 * missing files among them. The last tests use the GDAL programs as a second opinion and skip
 * themselves where those programs or the real tile are absent. Samples lie in memory column first,
 * data[column][row], but in the file row after row, and much of the arithmetic here converts
 * between the two.
 */
#include "srtm/srtm3_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "srtm/hgt_fixture.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(HgtTileName, NamesBothHemispheresWithPadding) {
  struct Case {
    int lon, lat;
    const char* name;
  };
  // The folder repeats the latitude part of the name, so (-5, -9) gives S09, a backslash and
  // S09W005.hgt. Latitude is padded to two digits and longitude to three, and zero counts as north
  // and east, as in N00E120 and N41E000.
  for (const Case& c : {Case{-5, -9, "S09\\S09W005.hgt"}, Case{120, 0, "N00\\N00E120.hgt"},
                        Case{-71, 10, "N10\\N10W071.hgt"}, Case{0, 41, "N41\\N41E000.hgt"},
                        Case{-180, -56, "S56\\S56W180.hgt"}, Case{15, 5, "N05\\N05E015.hgt"}})
    EXPECT_EQ(HgtTileName(c.lon, c.lat), c.name) << c.lon << "," << c.lat;
}

TEST(ParseHgtTileName, ReadsTheSouthWestCorner) {
  struct Case {
    const char* name;
    int lon, lat;
    bool latOk, lonOk;
  };
  // Letters count in either case, and a longitude of two digits is read too: S09W05 gives -5. A
  // wrong letter does not stop the parse. Its number is kept as positive and only the flag of that
  // axis turns false, so X41E000 still yields latitude 41.
  for (const Case& c : {Case{"N41E000.hgt", 0, 41, true, true}, Case{"S05W071.hgt", -71, -5, true, true},
                        Case{"N00E120.hgt", 120, 0, true, true}, Case{"S09W05.hgt", -5, -9, true, true},
                        Case{"n45w082.hgt", -82, 45, true, true}, Case{"s05E071.HGT", 71, -5, true, true},
                        Case{"X41E000.hgt", 0, 41, false, true}, Case{"N41Q010.hgt", 10, 41, true, false}}) {
    const HgtTileCorner corner = ParseHgtTileName(c.name);
    EXPECT_EQ(corner.lon, c.lon) << c.name;
    EXPECT_EQ(corner.lat, c.lat) << c.name;
    EXPECT_EQ(corner.latLetterOk, c.latOk) << c.name;
    EXPECT_EQ(corner.lonLetterOk, c.lonOk) << c.name;
  }
  // A bad character among the digits throws, where a wrong hemisphere letter is only flagged.
  EXPECT_THROW(ParseHgtTileName("Nx1E000.hgt"), ConversionError);
}

TEST(Srtm3File, WrittenTileReadsBackUnchangedWithVoids) {
  TempDir dir;
  TSrtm3File tile;
  tile.width = tile.height = 1201;
  tile.data.resize(1201, 1201);
  // The values run from -500 to 8499, so both signs occur, and columns step by 7 while rows step
  // by 13, which makes swapped axes or swapped bytes show up in the comparison.
  for (int c = 0; c < 1201; ++c)
    for (int r = 0; r < 1201; ++r) tile.data[c][r] = static_cast<int16_t>((c * 7 + r * 13) % 9000 - 500);
  // The voids sit in the first and the last sample of the file. The first one also fixes the byte
  // order: -32768 is 0x8000, so a big-endian file has to begin with 0x80, 0x00.
  tile.data[0][0] = kVoid;
  tile.data[1200][1200] = kVoid;
  RecordingFeedback fb;
  const auto path = dir / "S05W071.hgt";
  WriteSrtm3File(path, tile, fb);
  EXPECT_EQ(fb.logLines().front(), "Saving file..." + path.string());
  const auto bytes = testing::ReadBytes(path);
  // 1201 x 1201 samples of two bytes each, with no header.
  ASSERT_EQ(bytes.size(), 2884802u);
  EXPECT_EQ(bytes[0], 0x80);  // big-endian void
  EXPECT_EQ(bytes[1], 0x00);

  // The tile written never had its lon and lat set, so the -71 and -5 read back can only come from
  // the name S05W071.hgt.
  TSrtm3File back;
  EXPECT_TRUE(ReadSrtm3File(path, back, fb));
  EXPECT_EQ(back.lon, -71);
  EXPECT_EQ(back.lat, -5);
  EXPECT_EQ(back.width, 1201);
  EXPECT_EQ(back.data, tile.data);
  EXPECT_TRUE(fb.messages().empty());
}

TEST(Srtm3File, HalfATileIsRefusedWithTheSizesAccepted) {
  TempDir dir;
  RecordingFeedback fb;
  // The last argument cuts the tile to 600 rows: 600 x 1201 x 2 = 1441200 bytes, the length the
  // message has to report.
  const auto path = testing::WriteTile(dir / "N41E000.hgt", [](int, int) { return int16_t(3); }, 600);
  TSrtm3File tile;
  try {
    ReadSrtm3File(path, tile, fb);
    ADD_FAILURE() << "half a tile was read";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot read file \"" + path.string() +
                  "\": the file is 1441200 bytes long, which is no SRTM tile; a tile is 2884802 bytes (1201 x 1201 "
                  "samples, SRTM-3) or 25934402 bytes (3601 x 3601 samples, SRTM-1); the file may be cut short.");
  }
  // The refusal leaves the caller's tile as it was, so no half-filled grid can be mistaken for a
  // tile.
  EXPECT_TRUE(tile.data.empty());
}

TEST(Srtm3File, MisnamedTileShowsMessageAndStillReads) {
  TempDir dir;
  RecordingFeedback fb;
  const auto path = testing::WriteTile(dir / "X41E000.hgt", [](int, int) { return int16_t(5); });
  TSrtm3File tile;
  // False reports the wrong name and does not mean that nothing was read: the message names the
  // axis at fault, and the samples are there afterwards. A file that cannot be read at all throws
  // FileError instead, as the neighbouring tests show.
  EXPECT_FALSE(ReadSrtm3File(path, tile, fb));
  ASSERT_EQ(fb.messages().size(), 1u);
  EXPECT_EQ(fb.messages()[0], path.string() + " is not named correctly! (lat)");
  EXPECT_EQ(tile.data[600][600], 5);
}

TEST(Srtm3File, MissingFileIsAFileError) {
  TempDir dir;
  RecordingFeedback fb;
  TSrtm3File tile;
  EXPECT_THROW(ReadSrtm3File(dir / "N41E000.hgt", tile, fb), FileError);
}

// GDAL's SRTMHGT driver as an outside reader and writer of the format.
bool HaveGdal() {
  // The shell returns 0 only if both programs are found, and their paths are discarded so that the
  // test output stays clear.
  return std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdalinfo >/dev/null 2>&1") == 0;
}

TEST(Srtm3File, AgreesWithGdalBothWays) {
  if (!HaveGdal()) GTEST_SKIP() << "gdal_translate/gdalinfo not installed";
  TempDir dir;
  RecordingFeedback fb;
  // The one void lies off the diagonal, at column 3 and row 4, so a transposed grid would put it
  // in the wrong place. The other values run from -2300 to 1300 and fit 16 bits.
  auto sample = [](int c, int r) { return int16_t(c == 3 && r == 4 ? kVoid : c - 2 * r + 100); };
  TSrtm3File tile;
  tile.width = tile.height = 1201;
  tile.data.resize(1201, 1201);
  for (int c = 0; c < 1201; ++c)
    for (int r = 0; r < 1201; ++r) tile.data[c][r] = sample(c, r);
  const auto ours = dir / "N41E007.hgt";
  WriteSrtm3File(ours, tile, fb);

  // Ours read there: location from the name, samples in row order.
  const auto info = dir / "info.txt";
  ASSERT_EQ(std::system(("gdalinfo " + ours.string() + " > " + info.string()).c_str()), 0);
  const std::string text = testing::ReadText(info);
  EXPECT_NE(text.find("Driver: SRTMHGT"), std::string::npos) << text;
  // GDAL reports the outer edge of the corner pixel, while the samples lie on whole degrees. Half
  // a sample is 1/2400 degree, so the corner 7, 42 appears as 6.9995833, 42.0004167.
  EXPECT_NE(text.find("Upper Left  (   6.9995833,  42.0004167)"), std::string::npos) << text;
  const auto raw = dir / "raw.bil";
  ASSERT_EQ(std::system(("gdal_translate -q -of EHdr " + ours.string() + " " + raw.string()).c_str()), 0);
  const auto bytes = testing::ReadBytes(raw);
  ASSERT_EQ(bytes.size(), 2884802u);
  const std::string hdr = testing::ReadText(dir / "raw.hdr");
  // An M in the header marks big-endian samples. The bytes are put together by hand in the order
  // the header gives, so the result does not depend on the host.
  const bool big = hdr.find("BYTEORDER      M") != std::string::npos || hdr.find("BYTEORDER M") != std::string::npos;
  // Each k counts samples in row order: 1201 * 4 + 3 is row 4, column 3, the void, and the last
  // value is the south-east corner. Hence k % 1201 is the column and k / 1201 the row.
  for (int k : {0, 1, 1201 * 4 + 3, 1201 * 600 + 17, 1201 * 1201 - 1}) {
    const uint8_t* p = &bytes[2 * k];
    const int16_t v = big ? int16_t((p[0] << 8) | p[1]) : int16_t(p[0] | (p[1] << 8));
    EXPECT_EQ(v, sample(k % 1201, k / 1201)) << k;
  }

  // Theirs read here.
  const auto theirs = dir / "S05W071.hgt";
  // The bounds are again pixel edges, half a sample outside the square from -71 to -70 and from -5
  // to -4. This moves the same samples to another tile, so the grid must still equal the one
  // written at the start.
  ASSERT_EQ(std::system(("gdal_translate -q -of SRTMHGT -a_ullr -71.0004166667 -3.9995833333 -69.9995833333 "
                         "-5.0004166667 " + raw.string() + " " + theirs.string()).c_str()),
            0);
  TSrtm3File back;
  EXPECT_TRUE(ReadSrtm3File(theirs, back, fb));
  EXPECT_EQ(back.lon, -71);
  EXPECT_EQ(back.lat, -5);
  EXPECT_EQ(back.data, tile.data);
}

// The folder of the real tiles (TESSARET_REAL_DATA, else the shared one).
std::filesystem::path RealDataDir() {
  const char* env = std::getenv("TESSARET_REAL_DATA");
  return env ? env : "/work/shared/data";
}

std::string Num(double v) {
  char text[64];
  // Twelve decimals keep the half-sample offsets exact enough. With the six of std::to_string, 126
  // - 0.5/3600 = 125.999861111 would lose part of its offset.
  std::snprintf(text, sizeof text, "%.12f", v);
  return text;
}

// A 1-arc-second tile made by GDAL from a real tile reads as GDAL puts it
// onto the 3-arc-second posts (nearest post: every third sample).
TEST(Srtm3File, OneArcSecondTileReadsAsGdalWarpsItOntoThreeArcSecondPosts) {
  if (!HaveGdal() || std::system("command -v gdalwarp >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdalwarp/gdal_translate/gdalinfo not installed";
  const auto real = RealDataDir() / "N34E126.hgt";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << real << " not there (set TESSARET_REAL_DATA)";
  TempDir dir;
  // Widens the one-degree square by half a sample on each side, in gdalwarp's order of west,
  // south, east, north. The option -te takes pixel edges, so without this the samples would not
  // fall on the posts: half is 0.5/3600 for the fine tile and 1.5/3600 for the coarse one.
  auto bounds = [](double half) {
    return Num(126 - half) + " " + Num(34 - half) + " " + Num(127 + half) + " " + Num(35 + half);
  };
  // The file keeps the name N34E126.hgt because its location is read from the name.
  const auto oneSecond = dir / "one" / "N34E126.hgt";
  std::filesystem::create_directories(oneSecond.parent_path());
  const auto tif = dir / "one.tif", back = dir / "back.bil";
  // Three steps joined by &&, so a failure in one fails the whole: the real tile is refined to
  // 3601 x 3601, turned into an .hgt file, then brought back to 1201 x 1201 by nearest neighbour
  // as the expected result.
  ASSERT_EQ(std::system(("gdalwarp -q -r bilinear -ts 3601 3601 -te " + bounds(0.5 / 3600) + " " + real.string() +
                         " " + tif.string() + " && gdal_translate -q -of SRTMHGT " + tif.string() + " " +
                         oneSecond.string() + " && gdalwarp -q -r near -ts 1201 1201 -te " + bounds(1.5 / 3600) +
                         " -of EHdr " + oneSecond.string() + " " + back.string())
                            .c_str()),
            0);
  ASSERT_EQ(std::filesystem::file_size(oneSecond), kHgtShapes[1].bytes());
  const auto bytes = testing::ReadBytes(back);
  ASSERT_EQ(bytes.size(), 2u * 1201 * 1201);
  const bool big = testing::ReadText(dir / "back.hdr").find("BYTEORDER      M") != std::string::npos;
  RecordingFeedback fb;
  TSrtm3File tile;
  ASSERT_TRUE(ReadSrtm3File(oneSecond, tile, fb));
  EXPECT_EQ(tile.lon, 126);
  EXPECT_EQ(tile.lat, 34);
  int differing = 0;
  for (int r = 0; r < 1201; ++r)
    for (int c = 0; c < 1201; ++c) {
      const uint8_t* p = &bytes[2 * (static_cast<std::size_t>(r) * 1201 + c)];
      const int16_t v = big ? int16_t((p[0] << 8) | p[1]) : int16_t(p[0] | (p[1] << 8));
      // Differences are counted so that a wrong reader gives one failure with a number and not up
      // to 1442401 of them.
      differing += tile.data[c][r] != v;
    }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tessaret
