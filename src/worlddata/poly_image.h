// The overview drawing of the shoreline polygons ("ImagePoly"): black lines
// on white, a point (x, y) in degrees at pixel (360 + 2 round(x),
// 360 - 4 round(y)). Pixels outside the picture are not drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "worlddata/gshhs_poly.h"

namespace tessaret {

class PolyImage {
 public:
  static constexpr int kWidth = 721;
  static constexpr int kHeight = 721;
  PolyImage() : pixels_(std::size_t(kWidth) * kHeight, 255) {}

  // Moves to the first point and draws lines through the following ones.
  void drawPolyline(const std::vector<GshhsPoint>& points);
  bool black(int px, int py) const { return inside(px, py) && pixels_[std::size_t(py) * kWidth + px] == 0; }
  // Written as an 8-bit RGB PNG, replacing the file whole.
  void writePng(const std::filesystem::path& path) const;

 private:
  static bool inside(int px, int py) { return px >= 0 && py >= 0 && px < kWidth && py < kHeight; }
  void line(int x0, int y0, int x1, int y1);
  std::vector<uint8_t> pixels_;  // grey, top row first
};

}  // namespace tessaret
