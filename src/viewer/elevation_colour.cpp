/*
 * Builds palettes from a picture or from fixed stops, and turns elevations into colours with them.
 * Both colour functions settle their special values first and leave the rest to PaletteColour,
 * which scales linearly between the two bounds.
 */
#include "viewer/elevation_colour.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"
#include "platform/bmp_file.h"

namespace tessaret {

Palette PaletteFromPixels(int width, int height, const std::vector<uint8_t>& rgb) {
  Palette p;
  auto pixel = [&](int x, int y) {
    const std::size_t k = 3 * (static_cast<std::size_t>(y) * width + x);
    return Rgb{rgb[k], rgb[k + 1], rgb[k + 2]};
  };
  // Rows are stored top first, so a tall picture is read upwards to put its bottom pixel, the
  // lowest elevation, at index 0.
  if (height > width) {
    for (int y = height - 1; y >= 0; --y) p.colours.push_back(pixel(0, y));
  } else {
    for (int x = 0; x < width; ++x) p.colours.push_back(pixel(x, 0));
  }
  return p;
}

Palette LoadPalette(const std::filesystem::path& path) {
  const BmpImage image = ReadBmp(path);
  Palette p = PaletteFromPixels(image.width, image.height, image.rgb);
  // Checked only for pictures from disk; PaletteFromPixels itself accepts any count, and
  // PaletteColour answers black for an empty palette.
  if (p.colours.size() < 2)
    throw FileError("read", path.string(), "a palette picture needs at least two pixels along its longer side");
  return p;
}

Palette DefaultPalette() {
  Palette p;
  const Rgb stops[] = {{40, 110, 40}, {120, 160, 60}, {150, 120, 70}, {110, 80, 60}, {255, 255, 255}};
  const int steps = 256, segments = 4;
  for (int i = 0; i < steps; ++i) {
    // Position along the four segments: i = 100 gives t = 1.569, so s = 1 and f = 0.569, and red
    // is 120 + 30 * 0.569 = 137.
    const double t = double(i) / (steps - 1) * segments;
    // The last step has t = 4; without the cap s + 1 would read past the stops. Capped, s = 3 and
    // f = 1 give pure white.
    const int s = std::min(segments - 1, int(t));
    const double f = t - s;
    auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); };
    p.colours.push_back({mix(stops[s].r, stops[s + 1].r), mix(stops[s].g, stops[s + 1].g),
                         mix(stops[s].b, stops[s + 1].b)});
  }
  return p;
}

Palette LoadPaletteOrDefault(const std::filesystem::path& path) {
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return LoadPalette(path);
  return DefaultPalette();
}

namespace {

// The palette's colour of `v` between `lowest` and `highest`.
Rgb PaletteColour(int32_t v, const Palette& palette, int32_t lowest, int32_t highest) {
  const int64_t count = static_cast<int64_t>(palette.colours.size());
  if (count == 0) return {0, 0, 0};
  int64_t index = 0;
  // With 256 colours and bounds 0 and 1000, v = 400 gives 255 * 400 / 1000 = 102. Equal bounds
  // would divide by zero, so they keep index 0.
  if (highest != lowest)
    index = Round(double(count - 1) * double(v - lowest) / double(highest - lowest));
  return palette.colours[static_cast<std::size_t>(std::clamp<int64_t>(index, 0, count - 1))];
}

}  // namespace

Rgb ReliefColour(int32_t v, const Palette& palette, int32_t lowest, int32_t highest) {
  if (v < 0) return {0, 0, 0};
  if (v == 0) return {60, 80, 100};
  return PaletteColour(v, palette, lowest, highest);
}

Rgb ElevationColour(int32_t v, const Palette& palette, int32_t lowest, int32_t highest) {
  // Must precede the test for negative values, which would paint these black too.
  if (v < -30000) return {255, 0, 255};
  if (v < 0) return {0, 0, 0};
  if (v > 60000) return {0, 255, 0};
  switch (v) {
    case 1000: return {255, 255, 255};
    case 2000: return {224, 0, 0};
    case 2001: return {255, 255, 0};
    case 2002: return {0, 128, 0};
    case 2050:
    case 3000: return {0, 255, 0};
    case 0: return {60, 80, 100};
    default: break;
  }
  return PaletteColour(v, palette, lowest, highest);
}

}  // namespace tessaret
