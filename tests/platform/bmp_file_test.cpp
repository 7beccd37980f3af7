/*
 * Checks the bitmap reader and writer from both sides. Build assembles files byte by byte from a
 * BmpSpec, so the decoder is tested against layouts that do not come from the project's own
 * encoder. One table of such files must decode to known pixels, and another must fail with an
 * exact reason. The last test writes pictures, reads them back and, where gdal_translate is
 * installed, lets that program convert them to PNG for comparison.
 */
#include "platform/bmp_file.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "fixtures/temp_dir.h"
#include "outside_programs.h"
#include "platform/png_file.h"

namespace tessaret {
namespace {

using testing::TempDir;

using Bytes = std::vector<uint8_t>;

// A bitmap file put together field by field: file header, info header of
// `headerSize` bytes (`inHeader` after its first 40, e.g. masks), then
// `afterHeader` (masks, colour table), then the pixel rows as given.
struct BmpSpec {
  // The defaults describe a 24-bit picture of one pixel without its pixel bytes, so Build({})
  // serves only for errors found before the pixels are looked at. A negative height means that the
  // top row comes first.
  uint32_t headerSize = 40;
  int32_t width = 1, height = 1;
  uint16_t bpp = 24;
  uint32_t compression = 0, colours = 0;
  Bytes inHeader, afterHeader, pixels;
};

Bytes Build(const BmpSpec& s) {
  ByteWriter w;
  // The pixels begin after the 14-byte file header, the info header and the masks or colours: 14 +
  // 40 + 12 = 66 for a plain header with three masks.
  const uint32_t offset = 14 + s.headerSize + uint32_t(s.afterHeader.size());
  w.u8('B'), w.u8('M'), w.u32(offset + uint32_t(s.pixels.size())), w.u32(0), w.u32(offset);
  w.u32(s.headerSize);
  // The 12-byte core header has 16-bit sizes and no fields for compression or colour count.
  if (s.headerSize == 12) {
    w.u16(uint16_t(s.width)), w.u16(uint16_t(s.height)), w.u16(1), w.u16(s.bpp);
  } else {
    // With the size field before them these fields fill exactly 40 bytes. A longer header is
    // filled up with inHeader and zeros, but a shorter headerSize cuts nothing off.
    w.i32(s.width), w.i32(s.height), w.u16(1), w.u16(s.bpp), w.u32(s.compression), w.u32(0), w.i32(0), w.i32(0);
    w.u32(s.colours), w.u32(0);
    w.raw(s.inHeader);
    while (w.bytes().size() < 14 + s.headerSize) w.u8(0);
  }
  w.raw(s.afterHeader);
  w.raw(s.pixels);
  return w.bytes();
}

// Masks are stored low byte first, as the file format has them.
Bytes Le32(std::initializer_list<uint32_t> values) {
  ByteWriter w;
  for (uint32_t v : values) w.u32(v);
  return w.bytes();
}

// Files hold colours as blue, green, red, and pad each row to a multiple of 4 bytes. In the 5-6-5
// case the bytes 10 84 are 0x8410: red 16 of 31 gives 132, green 32 of 63 gives 130. In the 1-bit
// case 0xB0 is 10110000, read from the high bit, and the ninth pixel comes from the next byte.
TEST(ReadBmp, DecodesEveryDepthAndRowOrder) {
  struct Case {
    const char* what;
    BmpSpec shape;
    Bytes rgb;  // expected, top row first
    // Stays empty for depths without a colour table. An index beyond the table is kept as read, 9
    // in the 4-bit case, and only its colour turns black.
    Bytes indices = {};
  } cases[] = {
      {"8-bit bottom-up, 3 colours, padded rows",
       {40, 3, 2, 8, 0, 3, {}, {30, 20, 10, 0, 60, 50, 40, 0, 90, 80, 70, 0}, {2, 1, 0, 0, 0, 0, 1, 0}},
       {10, 20, 30, 10, 20, 30, 40, 50, 60, 70, 80, 90, 40, 50, 60, 10, 20, 30},
       {0, 0, 1, 2, 1, 0}},
      {"24-bit top-down",
       {40, 2, -2, 24, 0, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
       {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
      {"32-bit plain", {40, 2, 1, 32, 0, 0, {}, {}, {1, 2, 3, 255, 4, 5, 6, 0}}, {3, 2, 1, 6, 5, 4}},
      {"16-bit 5-6-5 masks after the header",
       {40, 3, 1, 16, 3, 0, {}, Le32({0xF800, 0x07E0, 0x001F}), {0x00, 0xF8, 0x10, 0x84, 0x1F, 0x00, 0, 0}},
       {255, 0, 0, 132, 130, 132, 0, 0, 255}},
      {"16-bit plain is 5-5-5", {40, 1, 1, 16, 0, 0, {}, {}, {0xFF, 0x7F, 0, 0}}, {255, 255, 255}},
      {"32-bit masks inside a version-3 header",
       {56, 1, 1, 32, 3, 0, Le32({0xFF, 0xFF00, 0xFF0000, 0}), {}, {10, 20, 30, 40}},
       {10, 20, 30}},
      {"1-bit across a byte",
       {40, 9, 1, 1, 0, 2, {}, {0, 0, 0, 0, 255, 255, 255, 0}, {0xB0, 0x80, 0, 0}},
       {255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255},
       {1, 0, 1, 1, 0, 0, 0, 0, 1}},
      {"4-bit, index beyond the table is black",
       {40, 4, 1, 4, 0, 3, {}, {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0}, {0x21, 0x09, 0, 0}},
       {3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0},
       {2, 1, 0, 9}},
      {"OS/2 core header with 3-byte colours",
       {12, 2, 1, 1, 0, 0, {}, {9, 8, 7, 6, 5, 4}, {0x40, 0, 0, 0}},
       {7, 8, 9, 4, 5, 6},
       {0, 1}},
  };
  for (const auto& c : cases) {
    const BmpImage img = DecodeBmp(Build(c.shape), c.what);
    EXPECT_EQ(img.width, c.shape.width) << c.what;
    // A top-down file has a negative height, but the image reports it as positive.
    EXPECT_EQ(img.height, std::abs(c.shape.height)) << c.what;
    EXPECT_EQ(img.bitsPerPixel, c.shape.bpp) << c.what;
    EXPECT_EQ(img.rgb, c.rgb) << c.what;
    EXPECT_EQ(img.indices, c.indices) << c.what;
  }
}

TEST(ReadBmp, BadFilesGiveAClearReasonBeforeAnyAllocation) {
  // Starts from a good file of 54 + 4 = 58 bytes and changes only what the case names, so no other
  // fault can give the reason.
  const auto with = [](auto change) {
    BmpSpec s{40, 1, 1, 24, 0, 0, {}, {}, {1, 2, 3, 0}};
    change(s);
    return Build(s);
  };
  Bytes notBmp = Build({});
  notBmp[0] = 'X';
  Bytes shortHeader = Build({});
  // Cuts the file 6 bytes into the info header.
  shortHeader.resize(20);
  struct Case {
    Bytes bytes;
    // A picture of 1000 x 1000 claims 3000 * 1000 bytes, which the 58-byte file cannot hold. With
    // 8 bits a colour count of 0 stands for the full 256 entries, so the table alone would take
    // 1024 bytes.
    std::string reason;
  } cases[] = {
      {notBmp, "not a BMP file (it does not begin with \"BM\")"},
      {shortHeader, "the file ends inside its header"},
      {with([](BmpSpec& s) { s.headerSize = 20; }), "unsupported bitmap header of 20 bytes"},
      {with([](BmpSpec& s) { s.bpp = 2; }), "unsupported bit depth 2"},
      {with([](BmpSpec& s) { s.bpp = 8, s.compression = 1; }),
       "compressed bitmaps (compression 1: run-length, JPEG or PNG) are not read; save the picture uncompressed"},
      {with([](BmpSpec& s) { s.width = 0; }), "bad picture size 0 x 1"},
      {with([](BmpSpec& s) { s.height = 0; }), "bad picture size 1 x 0"},
      {with([](BmpSpec& s) { s.width = 30000, s.height = 30000; }), "the picture of 30000 x 30000 pixels is too large"},
      {with([](BmpSpec& s) { s.width = 1000, s.height = 1000; }),
       "the pixel data (3000000 bytes from offset 54) runs past the end of the file (58 bytes)"},
      {with([](BmpSpec& s) { s.bpp = 8, s.colours = 300; }), "a colour table of 300 entries"},
      {with([](BmpSpec& s) { s.bpp = 8, s.colours = 0; }), "the colour table runs past the end of the file"},
  };
  for (const auto& c : cases) {
    try {
      DecodeBmp(c.bytes, "palette.bmp");
      ADD_FAILURE() << c.reason;
    } catch (const FileError& e) {
      EXPECT_EQ(e.reason(), c.reason);
      EXPECT_EQ(e.path(), "palette.bmp");
    }
  }
  TempDir tmp;
  EXPECT_THROW(ReadBmp(tmp / "missing.bmp"), FileError);
}

TEST(WriteBmp, WritesFilesThatReadBackAndThatOtherProgramsRead) {
  TempDir tmp;
  const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  WriteBmp(tmp / "L4.bmp", 3, 2, rgb);
  // A row of three pixels takes 9 bytes and is padded to 12.
  EXPECT_EQ(FileSizeOf(tmp / "L4.bmp"), 54u + 2 * 12);
  EXPECT_EQ(ReadBmp(tmp / "L4.bmp").rgb, rgb);

  BmpImage paletted;
  paletted.width = 3, paletted.height = 2;
  paletted.palette = {{{1, 2, 3}}, {{200, 100, 50}}, {{0, 0, 0}}};
  paletted.indices = {0, 1, 2, 2, 1, 0};
  WriteBmp(tmp / "palette.bmp", paletted);
  const BmpImage back = ReadBmp(tmp / "palette.bmp");
  EXPECT_EQ(back.bitsPerPixel, 8);
  // The palette comes back with its three entries, not filled up to 256.
  EXPECT_EQ(back.palette, paletted.palette);
  EXPECT_EQ(back.indices, paletted.indices);
  const Bytes colours = {1, 2, 3, 200, 100, 50, 0, 0, 0, 0, 0, 0, 200, 100, 50, 1, 2, 3};
  EXPECT_EQ(back.rgb, colours);

  // With three colours the highest index is 2. Below, 17 bytes are one short of 3 * 2 * 3 = 18.
  paletted.indices[0] = 3;
  EXPECT_THROW(EncodeBmp(paletted), UsageError);
  EXPECT_THROW(EncodeBmp(3, 2, Bytes(17)), UsageError);

  // Skipping comes last so that the checks above run on every machine.
  if (!testing::HaveProgram("gdal_translate")) GTEST_SKIP() << "gdal_translate is not installed";
  struct Check {
    std::string bmp, options;
    // The paletted file needs "-expand rgb" so that the PNG holds colours instead of indices.
    Bytes expected;
  } checks[] = {{"L4.bmp", "", rgb}, {"palette.bmp", "-expand rgb", colours}};
  for (const auto& c : checks) {
    const auto png = tmp / (c.bmp + ".png");
    testing::CommandOutput("gdal_translate -q -of PNG " + c.options + " '" + (tmp / c.bmp).string() + "' '" +
                           png.string() + "' 2>&1");
    EXPECT_EQ(ReadPng(png).rgb, c.expected) << c.bmp;
  }
}

}  // namespace
}  // namespace tessaret
