#include "viewer/view_render.h"

#include <string>

#include "core/numbers.h"
#include "terrain_files/level0_overlay.h"
#include "viewer/bitmap_font.h"

namespace tessaret {

namespace {

// The band limits around the theater square: outer and inner distances
// west and north (a, b), east (c, d), and the inner edge of the south band.
struct FrameBands {
  int64_t a, b, c, d, southInner;
};
constexpr FrameBands kFrame4096{2055, 2039, 2040, 2056, 2039};
constexpr FrameBands kFrame8192{4103, 4087, 4088, 4104, 4088};

RgbImage BlackFrame() {
  RgbImage image;
  image.width = kViewWidth;
  image.height = kViewHeight;
  image.rgb.assign(3 * static_cast<std::size_t>(kViewWidth) * kViewHeight, 0);
  return image;
}

void Put(RgbImage& image, int i, int j, Rgb c) {
  uint8_t* p = &image.rgb[3 * (static_cast<std::size_t>(j) * image.width + i)];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

// The post shown at screen pixel (i, j).
struct Post {
  int64_t x, y;
};
Post PostAt(const ViewState& view, int i, int j) {
  const int64_t m = view.magnification;
  return {(int64_t{i} - view.offsetX) * m, (int64_t{j} - view.offsetY) * m};
}

// The tdf mark colour of a post, if it has one and marks are shown.
bool TdfColour(const ViewState& view, const Post& p, Rgb& colour) {
  if (!view.ShowTdfGrid || !view.TdfGrid.inside(p.x, p.y)) return false;
  const uint8_t mark = view.TdfGrid[p.x][p.y];
  if (mark == 1) return colour = kWhite, true;
  if (mark == 2 || mark == 3) return colour = kMarkRed, true;
  return false;
}

// Whether a post of GridWidth x GridHeight is drawable from `grid`.
template <class G>
bool Shown(const MeshState& mesh, const G& grid, const Post& p) {
  return p.x >= 0 && p.y >= 0 && p.x < mesh.GridWidth && p.y < mesh.GridHeight && grid.inside(p.x, p.y);
}

}  // namespace

bool InTheaterFrame(int64_t gx, int64_t gy, int64_t cx, int64_t cy, bool size128) {
  const FrameBands& f = size128 ? kFrame8192 : kFrame4096;
  const bool columnsSpan = cx - f.a < gx && gx < cx + f.d;
  const bool rowsSpan = cy - f.a < gy && gy < cy + f.d;
  const bool west = cx - f.a < gx && gx < cx - f.b && rowsSpan;
  const bool east = cx + f.c < gx && gx < cx + f.d && rowsSpan;
  const bool north = cy - f.a < gy && gy < cy - f.b && columnsSpan;
  const bool south = cy + f.southInner < gy && gy < cy + f.d && columnsSpan;
  return west || east || north || south;
}

RgbImage RenderView(const MeshState& mesh, const ViewState& view, const Palette& palette) {
  RgbImage image = BlackFrame();
  for (int j = 0; j < kViewHeight; ++j)
    for (int i = 0; i < kViewWidth; ++i) {
      const Post p = PostAt(view, i, j);
      if (!Shown(mesh, mesh.grid, p)) continue;
      Rgb c;
      if (InTheaterFrame(p.x, p.y, mesh.TheaterCenterPosX, mesh.TheaterCenterPosY, view.size128))
        c = kFrameGreen;
      else if (!TdfColour(view, p, c))
        c = ElevationColour(mesh.grid[p.x][p.y], palette, mesh.LowestElevation, mesh.HighestElevation);
      Put(image, i, j, c);
    }
  if (!view.overlay) return image;
  const int64_t square = view.size128 ? 8192 : 4096;
  for (int j = 0; j < kViewHeight; ++j)
    for (int i = 0; i < kViewWidth; ++i) {
      const Post p = PostAt(view, i, j);
      if (p.x < 0 || p.y < 0 || p.x >= square || p.y >= square || !view.OverlayGrid.inside(p.x, p.y)) continue;
      if (view.OverlayGrid[p.x][p.y] == kOverlayCoast) Put(image, i, j, kWhite);
    }
  return image;
}

RgbImage RenderByteView(const MeshState& mesh, const ViewState& view, const Palette& palette, int framesPerSecond) {
  RgbImage image = BlackFrame();
  for (int j = 0; j < kViewHeight; ++j)
    for (int i = 0; i < kViewWidth; ++i) {
      const Post p = PostAt(view, i, j);
      if (!Shown(mesh, view.byteGrid, p)) continue;
      Rgb c;
      if (!TdfColour(view, p, c))
        c = ElevationColour(view.byteGrid[p.x][p.y], palette, mesh.LowestElevation, mesh.HighestElevation);
      Put(image, i, j, c);
    }
  DrawText(image, 0, 0, view.caption, kWhite);
  DrawText(image, 0, 15, IntToStr(view.offsetX) + ", " + IntToStr(view.offsetY), kWhite);
  DrawText(image, 0, 30, IntToStr(framesPerSecond) + " FPS", kWhite);
  return image;
}

RgbImage RenderCurrentView(const MeshState& mesh, const ViewState& view, const Palette& palette,
                           int framesPerSecond) {
  return view.useByteBuffer ? RenderByteView(mesh, view, palette, framesPerSecond)
                            : RenderView(mesh, view, palette);
}

}  // namespace tessaret
