/*
 * Writes a small computed picture as JPEG, reads it back and checks that bad input is refused. The
 * format loses detail, so the pixels are held to a mean error instead of equality, and the quality
 * is judged from a table in the encoded bytes. Where gdalinfo is installed, it serves as a second
 * reader.
 */
#include "platform/jpeg_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "outside_programs.h"

namespace tessaret {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Both sides must be at least 2, because the ramps divide by w - 1 and h - 1. At width 37, red is
// 0 at x = 0, 127 at x = 18 and 255 at x = 36.
std::vector<uint8_t> Gradient(int w, int h) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rgb.push_back(uint8_t(x * 255 / (w - 1)));
      rgb.push_back(uint8_t(y * 255 / (h - 1)));
      rgb.push_back(128);
    }
  return rgb;
}

// First value of the first quantisation table: 3 at quality 90, 8 at 75.
int FirstQuantiser(const std::vector<uint8_t>& jpeg) {
  // After the marker FF DB come two length bytes and one byte for precision and table number, so
  // the first value is at i + 5.
  for (std::size_t i = 0; i + 5 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
  return -1;
}

TEST(Jpeg, WritesTheQualityAskedForAndReadsBack) {
  TempDir tmp;
  const auto rgb = Gradient(37, 23);
  WriteJpeg(tmp / "L2.jpg", 37, 23, rgb);
  const auto bytes = ReadBytes(tmp / "L2.jpg");
  // WriteJpeg is given no quality, so the 3 pins its default at 90.
  EXPECT_EQ(FirstQuantiser(bytes), 3);
  EXPECT_EQ(FirstQuantiser(EncodeJpeg(37, 23, rgb, 75)), 8);

  const RgbImage back = ReadJpeg(tmp / "L2.jpg");
  ASSERT_EQ(back.width, 37);
  ASSERT_EQ(back.height, 23);
  // The loop below indexes both buffers by the size of rgb, so a size mismatch has to end the test
  // here.
  ASSERT_EQ(back.rgb.size(), rgb.size());
  long error = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i) error += std::abs(int(back.rgb[i]) - int(rgb[i]));
  EXPECT_LT(double(error) / double(rgb.size()), 3.0);

  if (testing::HaveProgram("gdalinfo")) {
    const std::string info = testing::CommandOutput("gdalinfo '" + (tmp / "L2.jpg").string() + "' 2>&1");
    EXPECT_NE(info.find("Size is 37, 23"), std::string::npos) << info;
    EXPECT_NE(info.find("Band 3"), std::string::npos) << info;
  }
}

TEST(Jpeg, BadInputIsRefusedAndNothingIsWritten) {
  TempDir tmp;
  const auto rgb = Gradient(4, 4);
  // A 4 by 4 picture has 48 bytes, but 4 by 5 would need 60.
  EXPECT_THROW(WriteJpeg(tmp / "a.jpg", 4, 5, rgb), UsageError);
  EXPECT_THROW(WriteJpeg(tmp / "a.jpg", 0, 4, {}), UsageError);
  EXPECT_FALSE(std::filesystem::exists(tmp / "a.jpg"));

  auto good = EncodeJpeg(4, 4, rgb);
  WriteBytes(tmp / "text.jpg", {'n', 'o', 't', ' ', 'j', 'p', 'g'});
  WriteBytes(tmp / "cut.jpg", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
  // A frame header claiming 60000 × 60000 pixels.
  auto huge = good;
  // In a frame header, the height is at i + 5 and the width at i + 7, high byte first; EA 60 is
  // 60000. At three bytes a pixel that claims 10.8 billion bytes, which must end in a FileError.
  for (std::size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
      break;
    }
  WriteBytes(tmp / "huge.jpg", huge);
  for (const char* name : {"text.jpg", "cut.jpg", "huge.jpg", "missing.jpg"})
    EXPECT_THROW(ReadJpeg(tmp / name), FileError) << name;
}

}  // namespace
}  // namespace tessaret
