/*
 * Writes a computed pattern as PNG and reads it back. The format is lossless, so the pixels must
 * match exactly, and gdal_translate offers an independent reading by way of a BMP file. The second
 * test feeds in wrong sizes and damaged files.
 */
#include "platform/png_file.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "outside_programs.h"
#include "platform/bmp_file.h"

namespace tessaret {
namespace {

using testing::TempDir;
using testing::WriteBytes;

std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < w * h; ++i) {
    // The casts keep the low eight bits: at i = 90, 630 becomes 118 and 90*90 = 8100 becomes 164.
    // The three channels follow different rules, so swapped channels would show.
    rgb.push_back(uint8_t(i * 7));
    rgb.push_back(uint8_t(255 - i));
    rgb.push_back(uint8_t(i * i));
  }
  return rgb;
}

TEST(Png, RoundTripIsExactAndOtherProgramsReadIt) {
  TempDir tmp;
  const auto rgb = Pattern(13, 7);
  WritePng(tmp / "view.png", 13, 7, rgb);
  const RgbImage back = ReadPng(tmp / "view.png");
  EXPECT_EQ(back.width, 13);
  EXPECT_EQ(back.height, 7);
  EXPECT_EQ(back.rgb, rgb);

  // The skip comes after the round trip, which is thus checked even without the program.
  if (!testing::HaveProgram("gdal_translate")) GTEST_SKIP() << "gdal_translate is not installed";
  testing::CommandOutput("gdal_translate -q -of BMP '" + (tmp / "view.png").string() + "' '" +
                         (tmp / "view.bmp").string() + "' 2>&1");
  EXPECT_EQ(ReadBmp(tmp / "view.bmp").rgb, rgb);
}

TEST(Png, BadInputIsRefused) {
  TempDir tmp;
  // A 2 by 2 picture needs 12 bytes, so 11 is one short.
  EXPECT_THROW(WritePng(tmp / "a.png", 2, 2, std::vector<uint8_t>(11)), UsageError);
  EXPECT_FALSE(std::filesystem::exists(tmp / "a.png"));
  const auto good = EncodePng(5, 5, Pattern(5, 5));
  // The last 20 bytes hold the 12-byte end chunk and eight bytes of the chunk before it.
  WriteBytes(tmp / "cut.png", std::vector<uint8_t>(good.begin(), good.begin() + good.size() - 20));
  WriteBytes(tmp / "text.png", {'n', 'o', 'p', 'e', 0, 0, 0, 0, 0});
  for (const char* name : {"cut.png", "text.png", "missing.png"}) EXPECT_THROW(ReadPng(tmp / name), FileError) << name;
}

}  // namespace
}  // namespace tessaret
