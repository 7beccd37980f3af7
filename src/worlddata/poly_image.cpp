#include "worlddata/poly_image.h"

#include <cstdlib>

#include "core/numbers.h"
#include "platform/png_file.h"

namespace tessaret {

namespace {

// Pixel of a point; far-off values are clamped so that the line walk stays
// short (such points lie outside the picture either way).
int Pixel(double v) {
  const double c = v < -1e6 ? -1e6 : (v > 1e6 ? 1e6 : v);
  return static_cast<int>(Round(c));
}

}  // namespace

void PolyImage::line(int x0, int y0, int x1, int y1) {
  // Bresenham; the end pixel is left for the next segment, as a pen does.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  // Lines that stay wholly on one side of the picture draw nothing.
  if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= kWidth && x1 >= kWidth) || (y0 >= kHeight && y1 >= kHeight))
    return;
  while (x0 != x1 || y0 != y1) {
    if (inside(x0, y0)) pixels_[std::size_t(y0) * kWidth + x0] = 0;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void PolyImage::drawPolyline(const std::vector<GshhsPoint>& points) {
  if (points.empty()) return;
  auto px = [](const GshhsPoint& p) { return 360 + 2 * Pixel(p.x); };
  auto py = [](const GshhsPoint& p) { return 360 - 4 * Pixel(p.y); };
  for (std::size_t k = 1; k < points.size(); ++k)
    line(px(points[k - 1]), py(points[k - 1]), px(points[k]), py(points[k]));
}

void PolyImage::writePng(const std::filesystem::path& path) const {
  std::vector<uint8_t> rgb(pixels_.size() * 3);
  for (std::size_t k = 0; k < pixels_.size(); ++k) rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = pixels_[k];
  WritePng(path, kWidth, kHeight, rgb);
}

}  // namespace tessaret
