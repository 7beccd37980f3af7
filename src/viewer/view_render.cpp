/*
 * Renders a frame by mapping each screen pixel back to a grid post and choosing that post's
 * colour. Both renderers start from a black image, so pixels whose post falls outside the grid are
 * simply skipped. Colours come from a table built once per frame, and rows are filled in slices
 * that share the image but write separate rows. RenderView then lays the coast over its rows,
 * while RenderByteView writes its text lines last. RenderCurrentView picks between the two.
 */
#include "viewer/view_render.h"

#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/parallel.h"
#include "terrain_files/level0_overlay.h"
#include "viewer/bitmap_font.h"

namespace tessaret {

namespace {

// The band limits around the theater square: outer and inner distances
// west and north (a, b), east (c, d), and the inner edge of the south band.
struct FrameBands {
  int64_t a, b, c, d, southInner;
};
// The limits are exclusive: west covers cx - 2054 to cx - 2040 and east cx + 2041 to cx + 2055, 15
// columns each. The south band starts one row nearer, at cy + 2040, and is 16 rows deep, which is
// why it has its own inner limit.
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
  // Nothing checks the bounds, so i and j must lie inside the image. Pixel (2, 1) of a 945 wide
  // frame starts at byte 3 * (945 + 2) = 2841.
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
  // With magnification 4 and offsetX -100, pixel 10 shows column (10 + 100) * 4 = 440. A positive
  // offset gives negative posts at the left edge, which Shown rejects.
  return {(int64_t{i} - view.offsetX) * m, (int64_t{j} - view.offsetY) * m};
}

// The tdf mark colour of a post, if it has one and marks are shown.
bool TdfColour(const ViewState& view, const Post& p, Rgb& colour) {
  // On false the colour is left untouched, and the caller falls back to the elevation colour.
  if (!view.ShowTdfGrid || !view.TdfGrid.inside(p.x, p.y)) return false;
  const uint8_t mark = view.TdfGrid[p.x][p.y];
  if (mark == 1) return colour = kWhite, true;
  if (mark == 2 || mark == 3) return colour = kMarkRed, true;
  return false;
}

// Whether a post of GridWidth x GridHeight is drawable from `grid`.
template <class G>
bool Shown(const MeshState& mesh, const G& grid, const Post& p) {
  // The sizes in the mesh and the extent of the grid itself are tested separately, as they need
  // not agree. It is a template so that it serves both the elevation grid and byteGrid.
  return p.x >= 0 && p.y >= 0 && p.x < mesh.GridWidth && p.y < mesh.GridHeight && grid.inside(p.x, p.y);
}

// ElevationColour of every value from `first` to `last`, looked up instead
// of computed for each pixel.
class ColourTable {
 public:
  ColourTable(const Palette& palette, int32_t lowest, int32_t highest, int32_t first, int32_t last) : first_(first) {
    table_.reserve(static_cast<std::size_t>(last - first + 1));
    for (int32_t v = first; v <= last; ++v) table_.push_back(ElevationColour(v, palette, lowest, highest));
  }
  // The lookup is unchecked, so v must lie between first and last. With first = -32768, the value
  // 0 is entry 32768.
  Rgb operator()(int32_t v) const { return table_[static_cast<std::size_t>(v - first_)]; }

 private:
  int32_t first_;
  std::vector<Rgb> table_;
};

}  // namespace

bool InTheaterFrame(int64_t gx, int64_t gy, int64_t cx, int64_t cy, bool size128) {
  const FrameBands& f = size128 ? kFrame8192 : kFrame4096;
  // The spans reach to the outer limits, so the bands overlap in the corners and the frame closes.
  const bool columnsSpan = cx - f.a < gx && gx < cx + f.d;
  const bool rowsSpan = cy - f.a < gy && gy < cy + f.d;
  const bool west = cx - f.a < gx && gx < cx - f.b && rowsSpan;
  const bool east = cx + f.c < gx && gx < cx + f.d && rowsSpan;
  const bool north = cy - f.a < gy && gy < cy - f.b && columnsSpan;
  const bool south = cy + f.southInner < gy && gy < cy + f.d && columnsSpan;
  return west || east || north || south;
}

RgbImage RenderView(const MeshState& mesh, const ViewState& view, const Palette& palette) {
  // The full 16-bit range takes 65536 entries, built once instead of computing a colour for each
  // of the roughly one million pixels.
  const ColourTable colours(palette, mesh.LowestElevation, mesh.HighestElevation, -32768, 32767);
  RgbImage image = BlackFrame();
  const int64_t square = view.size128 ? 8192 : 4096;
  // Each slice writes only the rows it was given and just reads the rest, so no locking is needed.
  ForSlices(kViewHeight, 0, [&](long long rowBegin, long long rowEnd) {
    for (int j = static_cast<int>(rowBegin); j < rowEnd; ++j) {
      for (int i = 0; i < kViewWidth; ++i) {
        const Post p = PostAt(view, i, j);
        if (!Shown(mesh, mesh.grid, p)) continue;
        Rgb c;
        if (InTheaterFrame(p.x, p.y, mesh.TheaterCenterPosX, mesh.TheaterCenterPosY, view.size128))
          c = kFrameGreen;
        else if (!TdfColour(view, p, c))
          c = colours(mesh.grid[p.x][p.y]);
        Put(image, i, j, c);
      }
      // The overlay pass: coast posts of the overlay's square in white.
      if (!view.overlay) continue;
      // Running after the first pass lets the coast cover the frame and the tdf marks. It does not
      // test GridWidth or GridHeight, so coast can also appear on pixels left black.
      for (int i = 0; i < kViewWidth; ++i) {
        const Post p = PostAt(view, i, j);
        if (p.x < 0 || p.y < 0 || p.x >= square || p.y >= square || !view.OverlayGrid.inside(p.x, p.y)) continue;
        if (view.OverlayGrid[p.x][p.y] == kOverlayCoast) Put(image, i, j, kWhite);
      }
    }
  });
  return image;
}

RgbImage RenderByteView(const MeshState& mesh, const ViewState& view, const Palette& palette, int framesPerSecond) {
  // Byte values need just 256 entries, coloured on the same scale as elevations.
  const ColourTable colours(palette, mesh.LowestElevation, mesh.HighestElevation, 0, 255);
  RgbImage image = BlackFrame();
  ForSlices(kViewHeight, 0, [&](long long rowBegin, long long rowEnd) {
    for (int j = static_cast<int>(rowBegin); j < rowEnd; ++j)
      for (int i = 0; i < kViewWidth; ++i) {
        const Post p = PostAt(view, i, j);
        if (!Shown(mesh, view.byteGrid, p)) continue;
        Rgb c;
        if (!TdfColour(view, p, c)) c = colours(view.byteGrid[p.x][p.y]);
        Put(image, i, j, c);
      }
  });
  // The text goes in after the pixels, which would otherwise overwrite it.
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
