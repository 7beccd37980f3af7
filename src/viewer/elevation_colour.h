// False colours of elevations: the marks for special values, black below
// sea level, and a palette scaled between the lowest and highest elevation
// of the last read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tessaret {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour scale, lowest elevation first.
struct Palette {
  std::vector<Rgb> colours;
};

// The palette of "bin\palette.bmp": the pixels along the picture's longer
// side, the left of a wide picture or the bottom of a tall one being the
// lowest elevation; a square picture is read along its top row. FileError
// when the picture cannot be read or has fewer than two pixels along it.
Palette LoadPalette(const std::filesystem::path& path);
// The same from decoded pixels (rgb: 3 bytes a pixel, rows top first).
Palette PaletteFromPixels(int width, int height, const std::vector<uint8_t>& rgb);
// A 256-step scale (green lowland, brown hills, white peaks) for when no
// palette picture is there.
Palette DefaultPalette();
// The palette picture at `path` when there is one, else DefaultPalette().
Palette LoadPaletteOrDefault(const std::filesystem::path& path);

// The colour of elevation v (16-bit grid values and bytes alike). Special
// values first, in this order: below -30000 magenta, -30000..-1 black, above
// 60000 green, 1000 white, 2000 red (224,0,0), 2001 yellow, 2002 dark green,
// 2050 and 3000 green, 0 (60,80,100); any other value the palette entry
// round((count-1) * (v-lowest) / (highest-lowest)), clamped to the palette
// (equal bounds give the first entry).
Rgb ElevationColour(int32_t v, const Palette& palette, int32_t lowest, int32_t highest);
// The same relief without the marker colours of special values (voids,
// 1000, 2000, 2001, 2002, 2050, 3000 ft): below 0 black, 0 the sea's colour,
// else the palette. For maps whose own marks must not be taken for them.
Rgb ReliefColour(int32_t v, const Palette& palette, int32_t lowest, int32_t highest);

}  // namespace tessaret
