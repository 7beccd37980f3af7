/*
 * Checks how an elevation in feet becomes a colour, and how a palette is read from a picture's
 * pixels. Both colour functions get a value, a palette and the lowest and highest elevation. They
 * share the palette scale and the sea colour and differ in the marks, which only ElevationColour
 * draws.
 */
#include "viewer/elevation_colour.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "platform/bmp_file.h"

namespace tessaret {
namespace {

// Colour i holds i in its three channels, so a result's red value is the palette index that was
// picked.
Palette Ramp(int n) {
  Palette p;
  for (int i = 0; i < n; ++i) p.colours.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  return p;
}

TEST(ElevationColour, MarksComeBeforeThePalette) {
  const Palette p = Ramp(11);
  struct Case {
    int32_t v;
    Rgb colour;
  };
  // On the palette 1000 would be index 2 (1000 / 5000 * 10), so white proves that the mark wins.
  // The pair -30001 and -30000 pins the edge between magenta and black.
  for (const Case& c : {Case{-32768, {255, 0, 255}}, Case{-30001, {255, 0, 255}}, Case{-30000, {0, 0, 0}},
                        Case{-1, {0, 0, 0}}, Case{60001, {0, 255, 0}}, Case{1000, {255, 255, 255}},
                        Case{2000, {224, 0, 0}}, Case{2001, {255, 255, 0}}, Case{2002, {0, 128, 0}},
                        Case{2050, {0, 255, 0}}, Case{3000, {0, 255, 0}}, Case{0, {60, 80, 100}}})
    EXPECT_EQ(ElevationColour(c.v, p, 0, 5000), c.colour) << c.v;
}

// The relief of the check's map has none of the viewer's marks, so that a
// post at 2000 ft is not drawn in a failing row's red.
TEST(ReliefColour, OnlyThePaletteSeaAndBelowSea) {
  const Palette p = Ramp(11);
  struct Case {
    int32_t v;
    Rgb colour;
  };
  // 2001 gives 4.002, hence index 4, and 60001 is held at the last index, 10.
  for (const Case& c : {Case{-32768, {0, 0, 0}}, Case{-1, {0, 0, 0}}, Case{0, {60, 80, 100}}, Case{1000, {2, 2, 2}},
                        Case{2000, {4, 4, 4}}, Case{2001, {4, 4, 4}}, Case{3000, {6, 6, 6}}, Case{60001, {10, 10, 10}}})
    EXPECT_EQ(ReliefColour(c.v, p, 0, 5000), c.colour) << c.v;
}

TEST(ElevationColour, PaletteIndexIsRoundedAndClamped) {
  const Palette p = Ramp(11);
  struct Case {
    int32_t v, lowest, highest;
    uint8_t index;
  };
  // The index is (v - lowest) / (highest - lowest) * 10. The row with 77 three times has a span of
  // zero and must still give index 0.
  for (const Case& c : {Case{100, 100, 200, 0}, Case{200, 100, 200, 10}, Case{150, 100, 200, 5},
                        Case{115, 100, 200, 2},   // 1.5 rounds to even
                        Case{125, 100, 200, 2},   // 2.5 rounds to even
                        Case{5000, 100, 200, 10}, Case{50, 100, 200, 0}, Case{77, 77, 77, 0}})
    EXPECT_EQ(ElevationColour(c.v, p, c.lowest, c.highest).r, c.index) << c.v;
}

TEST(Palette, ReadAlongThePicturesLongerSide) {
  // 3 x 1: left to right; 1 x 3: bottom to top.
  const std::vector<uint8_t> rgb = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  EXPECT_EQ(PaletteFromPixels(3, 1, rgb).colours, (std::vector<Rgb>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
  EXPECT_EQ(PaletteFromPixels(1, 3, rgb).colours, (std::vector<Rgb>{{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}));

  testing::TempDir dir;
  WriteBmp(dir / "palette.bmp", 3, 1, rgb);
  EXPECT_EQ(LoadPalette(dir / "palette.bmp").colours.size(), 3u);
  // A single pixel is a readable picture but no palette.
  WriteBmp(dir / "dot.bmp", 1, 1, std::vector<uint8_t>{9, 9, 9});
  EXPECT_THROW(LoadPalette(dir / "dot.bmp"), FileError);
  EXPECT_THROW(LoadPalette(dir / "missing.bmp"), FileError);
  EXPECT_EQ(DefaultPalette().colours.size(), 256u);
}

}  // namespace
}  // namespace tessaret
