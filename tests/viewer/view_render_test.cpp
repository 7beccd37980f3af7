/*
 * Exercises the viewer's drawing on small synthetic meshes and compares single pixels with the
 * posts they come from. Ramp and Mesh work as a pair: a post's elevation comes back as the grey
 * level of its pixel, so PixelAt can tell which post was drawn. Pixel i shows post (i - offsetX) *
 * magnification, and the y axis works the same way. The layering tests then check which of
 * elevation, marks, frame and overlay ends on top. The last test compares whole frames of
 * RenderView with StraightRenderView, a plain second statement of the same rules, so a rule
 * changed in one has to be changed in the other.
 */
#include "viewer/view_render.h"

#include <gtest/gtest.h>

#include "terrain_files/level0_overlay.h"
#include "viewer/navigation.h"

namespace tessaret {
namespace {

// 256 grey steps between elevations 0 and 255, so that a post's value can
// be read back from its pixel.
Palette Ramp() {
  Palette p;
  for (int i = 0; i < 256; ++i) p.colours.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  return p;
}

// Rows follow each other at 3 bytes a pixel, so pixel (i, j) starts at 3 * (j * width + i). The
// index is not checked: i equal to width would read the first pixel of the next row.
Rgb PixelAt(const RgbImage& image, int i, int j) {
  const uint8_t* p = &image.rgb[3 * (std::size_t(j) * image.width + i)];
  return {p[0], p[1], p[2]};
}

// A w x h grid with values 1 … 200 that say where they come from, far
// from the theater centre so that no frame band crosses it.
MeshState Mesh(int w, int h) {
  MeshState m;
  m.grid.resize(w, h);
  // Indexed x first, then y. Post (5, 7) gets 1 + (5 + 21) % 200 = 27. Starting at 1 keeps each
  // post distinct from the black of a pixel that nothing was drawn on.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) m.grid[x][y] = int16_t(1 + (x + 3 * y) % 200);
  m.GridWidth = w;
  m.GridHeight = h;
  m.LowestElevation = 0;
  m.HighestElevation = 255;
  m.TheaterCenterPosX = m.TheaterCenterPosY = 100000;
  return m;
}

Rgb Grey(int v) { return {uint8_t(v), uint8_t(v), uint8_t(v)}; }

// With magnification 4, pixel (3, 5) shows post (12, 20). Column 15 shows post 60, the last
// multiple of 4 below the width of 64, and row 11 shows post 44; one pixel further in either
// direction stays black.
TEST(RenderView, ShowsEveryMthPostFromTheOffset) {
  const MeshState mesh = Mesh(64, 48);
  ViewState view;  // m = 4, offsets 0
  const RgbImage frame = RenderView(mesh, view, Ramp());
  ASSERT_EQ(frame.width, kViewWidth);
  ASSERT_EQ(frame.height, kViewHeight);
  EXPECT_EQ(PixelAt(frame, 0, 0), Grey(mesh.grid[0][0]));
  EXPECT_EQ(PixelAt(frame, 3, 5), Grey(mesh.grid[12][20]));
  EXPECT_EQ(PixelAt(frame, 15, 11), Grey(mesh.grid[60][44]));
  EXPECT_EQ(PixelAt(frame, 16, 0), Rgb{}) << "post 64 lies past GridWidth";
  EXPECT_EQ(PixelAt(frame, 0, 12), Rgb{}) << "post 48 lies past GridHeight";

  // A positive offset moves the mesh right. At magnification 1, pixels 0 to 99 stand for posts
  // -100 to -1 and must stay black, and post 0 appears at pixel 100.
  view.offsetX = 100;
  view.magnification = 1;
  const RgbImage shifted = RenderView(mesh, view, Ramp());
  for (int i = 0; i < 100; ++i) ASSERT_EQ(PixelAt(shifted, i, 0), Rgb{}) << i;
  EXPECT_EQ(PixelAt(shifted, 100, 0), Grey(mesh.grid[0][0]));
  EXPECT_EQ(PixelAt(shifted, 105, 7), Grey(mesh.grid[5][7]));
}

TEST(RenderView, GridWidthLimitsTheDrawnPostsNotTheStorage) {
  MeshState mesh = Mesh(64, 48);
  mesh.GridWidth = 10;  // the editing tools shrink the size, not the storage
  ViewState view;
  view.magnification = 1;
  const RgbImage frame = RenderView(mesh, view, Ramp());
  EXPECT_EQ(PixelAt(frame, 9, 0), Grey(mesh.grid[9][0]));
  EXPECT_EQ(PixelAt(frame, 10, 0), Rgb{});
}

// Ties navigation to drawing. The offset counts pixels, not posts, so a step of 1000 at
// magnification 4 moves the view by 4000 posts: pixel 0 shows post (0 + 1000) * 4 = 4000 and pixel
// 25 would show post 4100, equal to GridWidth. Post 4000 holds 1 + 4000 % 200 = 1, just one step
// above black.
TEST(RenderView, OneTickRightMovesTheViewByTheStep) {
  MeshState mesh = Mesh(4100, 2);
  ViewState view;
  Navigation held;
  held.right = true;
  EXPECT_TRUE(NavigationTick(held, 1000, view, mesh));
  EXPECT_EQ(view.offsetX, -1000);
  const RgbImage frame = RenderView(mesh, view, Ramp());
  EXPECT_EQ(PixelAt(frame, 0, 0), Grey(mesh.grid[4000][0]));
  EXPECT_EQ(PixelAt(frame, 25, 0), Rgb{}) << "post 4100 is past the grid";
}

// Each case holds one panel and expects exactly one of the four values to change by the step of 7.
// View and centre run in opposite directions: right lowers offsetX, which slides the mesh left,
// while centreRight raises TheaterCenterPosX.
TEST(Navigation, EveryPanelMovesItsValue) {
  struct Case {
    bool Navigation::*panel;
    int dx, dy, dcx, dcy;
  };
  for (const Case& c : {Case{&Navigation::up, 0, 7, 0, 0}, Case{&Navigation::down, 0, -7, 0, 0},
                        Case{&Navigation::left, 7, 0, 0, 0}, Case{&Navigation::right, -7, 0, 0, 0},
                        Case{&Navigation::centreUp, 0, 0, 0, -7}, Case{&Navigation::centreDown, 0, 0, 0, 7},
                        Case{&Navigation::centreLeft, 0, 0, -7, 0}, Case{&Navigation::centreRight, 0, 0, 7, 0}}) {
    MeshState mesh;
    mesh.TheaterCenterPosX = 100;
    mesh.TheaterCenterPosY = 200;
    ViewState view;
    Navigation held;
    // The pointer to member sets just the flag under test; the other flags keep the default of
    // Navigation.
    held.*c.panel = true;
    EXPECT_TRUE(NavigationTick(held, 7, view, mesh));
    EXPECT_EQ(view.offsetX, c.dx);
    EXPECT_EQ(view.offsetY, c.dy);
    EXPECT_EQ(mesh.TheaterCenterPosX, 100 + c.dcx);
    EXPECT_EQ(mesh.TheaterCenterPosY, 200 + c.dcy);
  }
  // The return value tells the caller whether a redraw is needed, so a tick without a held panel
  // must return false.
  MeshState mesh;
  ViewState view;
  EXPECT_FALSE(NavigationTick({}, 7, view, mesh)) << "nothing held, nothing to redraw";
}

// Pins both edges of the frame bands as distances from the centre. For the 4096 size the west band
// covers dx -2054 to -2040 and the east band 2041 to 2055, while the band at positive dy already
// starts at 2040. The edges are therefore not mirror images, and one side can't be derived by
// negating another.
TEST(TheaterFrame, BandEdges) {
  const int cx = 10000, cy = 20000;
  struct Case {
    int dx, dy;
    bool size128, inFrame;
  };
  for (const Case& c : {
           // The cases with both distances set test the corners: (-2047, 2055) still belongs to
           // the frame, (-2047, 2056) lies past its end. The last case checks that the 4096 band
           // is gone when the 8192 size is chosen.
           Case{-2047, 0, false, true},  Case{-2056, 0, false, false}, Case{-2055, 0, false, false},
           Case{-2054, 0, false, true},  Case{-2040, 0, false, true},  Case{-2039, 0, false, false},
           Case{2041, 0, false, true},   Case{2040, 0, false, false},  Case{2055, 0, false, true},
           Case{2056, 0, false, false},  Case{0, -2040, false, true},  Case{0, -2039, false, false},
           Case{0, 2040, false, true},   Case{0, 2039, false, false},  Case{0, 2055, false, true},
           Case{-2047, 2055, false, true}, Case{-2047, 2056, false, false}, Case{-2047, -2055, false, false},
           Case{0, 0, false, false},     Case{-4095, 0, true, true},    Case{-4104, 0, true, false},
           Case{-4087, 0, true, false},  Case{4089, 0, true, true},     Case{4088, 0, true, false},
           Case{0, 4088, true, false},   Case{0, 4089, true, true},     Case{0, -4088, true, true},
           Case{0, -4087, true, false},  Case{-2047, 0, true, false},
       })
    EXPECT_EQ(InTheaterFrame(cx + c.dx, cy + c.dy, cx, cy, c.size128), c.inFrame)
        << c.dx << ", " << c.dy << (c.size128 ? " (8192)" : " (4096)");
}

// Puts competing layers on the same posts to pin their order. The centre at x 2100 places the west
// band at 2100 - 2054 = 46 to 2100 - 2040 = 60, inside the 100-post mesh, and the other three
// bands fall outside it.
TEST(RenderView, FrameThenMarksThenElevationThenOverlay) {
  MeshState mesh = Mesh(100, 100);
  mesh.TheaterCenterPosX = 2100;  // west band: 45 < x < 61
  mesh.TheaterCenterPosY = 50;
  mesh.grid[30][10] = 1000;
  ViewState view;
  view.magnification = 1;
  view.ShowTdfGrid = true;
  view.TdfGrid.resize(100, 100);
  view.TdfGrid[50][20] = 1;  // in the frame: the frame wins
  view.TdfGrid[10][20] = 1;
  view.TdfGrid[11][20] = 2;
  view.TdfGrid[12][20] = 3;
  // Marks 1 to 3 have a colour; 4 has none and must leave the elevation visible.
  view.TdfGrid[13][20] = 4;
  view.OverlayGrid.resize(4096, 4096, kOverlayOther);
  view.OverlayGrid[20][30] = kOverlayCoast;
  view.OverlayGrid[50][30] = kOverlayCoast;

  const RgbImage plain = RenderView(mesh, view, Ramp());
  EXPECT_EQ(PixelAt(plain, 46, 5), kFrameGreen);
  EXPECT_EQ(PixelAt(plain, 60, 5), kFrameGreen);
  EXPECT_EQ(PixelAt(plain, 45, 5), Grey(mesh.grid[45][5]));
  EXPECT_EQ(PixelAt(plain, 61, 5), Grey(mesh.grid[61][5]));
  EXPECT_EQ(PixelAt(plain, 50, 20), kFrameGreen);
  EXPECT_EQ(PixelAt(plain, 10, 20), kWhite);
  EXPECT_EQ(PixelAt(plain, 11, 20), kMarkRed);
  EXPECT_EQ(PixelAt(plain, 12, 20), kMarkRed);
  EXPECT_EQ(PixelAt(plain, 13, 20), Grey(mesh.grid[13][20]));
  EXPECT_EQ(PixelAt(plain, 30, 10), kWhite) << "1000 m is white whatever the palette";
  EXPECT_EQ(PixelAt(plain, 20, 30), Grey(mesh.grid[20][30])) << "overlay box off";

  // Only the overlay switch changes between the two frames, so the new white pixels can come from
  // nothing else. Post (21, 30) holds kOverlayOther and keeps its elevation colour.
  view.overlay = true;
  const RgbImage overlaid = RenderView(mesh, view, Ramp());
  EXPECT_EQ(PixelAt(overlaid, 20, 30), kWhite);
  EXPECT_EQ(PixelAt(overlaid, 50, 30), kWhite) << "the overlay pass comes after the frame";
  EXPECT_EQ(PixelAt(overlaid, 21, 30), Grey(mesh.grid[21][30]));

  // The marks stay in TdfGrid; switching them off must be enough to bring back the grey under the
  // mark at (10, 20).
  view.ShowTdfGrid = false;
  EXPECT_EQ(PixelAt(RenderView(mesh, view, Ramp()), 10, 20), Grey(mesh.grid[10][20]));
}

// At magnification 16 the neighbouring pixels 255 and 256 show posts 4080 and 4096, the two sides
// of the limit for the smaller square. Both posts hold coast, so only size128, which raises the
// limit to 8192, decides whether pixel 256 turns white.
TEST(RenderView, OverlayOnlyWithinItsSquare) {
  MeshState mesh = Mesh(8193, 2);
  ViewState view;
  view.magnification = 16;
  view.overlay = true;
  view.OverlayGrid.resize(8193, 2, kOverlayOther);
  view.OverlayGrid[4080][0] = kOverlayCoast;  // pixel 255
  view.OverlayGrid[4096][0] = kOverlayCoast;  // pixel 256
  const RgbImage small = RenderView(mesh, view, Ramp());
  EXPECT_EQ(PixelAt(small, 255, 0), kWhite);
  EXPECT_NE(PixelAt(small, 256, 0), kWhite) << "outside the 4096 square";
  view.size128 = true;
  EXPECT_EQ(PixelAt(RenderView(mesh, view, Ramp()), 256, 0), kWhite);

  // The overlay switch stays on here, so drawing has to cope with an empty grid and fall back to
  // the elevation, 1 + 4080 % 200 = 81.
  view.OverlayGrid.clear();  // an overlay box without an overlay grid draws nothing more
  EXPECT_EQ(PixelAt(RenderView(mesh, view, Ramp()), 255, 0), Grey(mesh.grid[4080][0]));
}

TEST(RenderByteView, DrawsTheByteGridAndItsTexts) {
  MeshState mesh = Mesh(400, 400);
  mesh.TheaterCenterPosX = 2100;  // a frame band would cross x 46 … 60
  mesh.TheaterCenterPosY = 200;
  ViewState view;
  view.magnification = 1;
  view.useByteBuffer = true;
  view.byteGrid.resize(400, 400, 77);
  view.byteGrid[50][100] = 200;
  view.caption = "N41E000";
  view.offsetX = 0;
  view.offsetY = 0;
  const RgbImage frame = RenderCurrentView(mesh, view, Ramp(), 57);
  EXPECT_EQ(PixelAt(frame, 50, 100), Grey(200)) << "the byte grid, no frame band";
  EXPECT_EQ(PixelAt(frame, 100, 100), Grey(77));
  // Both byte values are grey, so white in this corner can only come from the texts. Counting with
  // a low threshold avoids tying the test to the shapes of the letters.
  int white = 0;
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 60; ++i) white += PixelAt(frame, i, j) == kWhite;
  EXPECT_GT(white, 40) << "caption, offsets and frame rate written at the top left";
  EXPECT_EQ(PixelAt(frame, 200, 5), Grey(77)) << "texts on a clear background";

  // The same pixel turns green once the byte buffer is off, which proves that the frame band does
  // cross it and that the first check was not empty.
  view.useByteBuffer = false;
  EXPECT_EQ(PixelAt(RenderCurrentView(mesh, view, Ramp(), 57), 50, 100), kFrameGreen);
}

// The frame pixel by pixel, straight from the rules, for comparison with
// the table look-ups and the threads of RenderView.
RgbImage StraightRenderView(const MeshState& mesh, const ViewState& view, const Palette& palette) {
  // Starts out black, which is what pixels outside the mesh keep, since the loop below skips them.
  RgbImage image{kViewWidth, kViewHeight, std::vector<uint8_t>(3 * kViewWidth * kViewHeight, 0)};
  const auto put = [&](int i, int j, Rgb c) {
    uint8_t* p = &image.rgb[3 * (std::size_t(j) * kViewWidth + i)];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  };
  for (int i = 0; i < kViewWidth; ++i)
    for (int j = 0; j < kViewHeight; ++j) {
      // Widened to 64 bits before the multiplication, so that a large offset times the
      // magnification can't overflow int.
      const int64_t gx = int64_t(i - view.offsetX) * view.magnification, gy = int64_t(j - view.offsetY) * view.magnification;
      if (gx < 0 || gy < 0 || gx >= mesh.GridWidth || gy >= mesh.GridHeight) continue;
      // The assignments run from the lowest layer to the highest, and the last one that applies
      // wins: elevation, then marks, then frame.
      Rgb c = ElevationColour(mesh.grid[gx][gy], palette, mesh.LowestElevation, mesh.HighestElevation);
      if (view.ShowTdfGrid && view.TdfGrid[gx][gy] == 1) c = kWhite;
      if (view.ShowTdfGrid && (view.TdfGrid[gx][gy] == 2 || view.TdfGrid[gx][gy] == 3)) c = kMarkRed;
      if (InTheaterFrame(gx, gy, mesh.TheaterCenterPosX, mesh.TheaterCenterPosY, view.size128)) c = kFrameGreen;
      put(i, j, c);
    }
  // The overlay needs its own pass after the first, because it covers the frame too. It is bounded
  // by its square and its own grid, not by GridWidth and GridHeight, so coast can show where the
  // mesh has ended.
  const int64_t n = view.size128 ? 8192 : 4096;
  for (int i = 0; view.overlay && i < kViewWidth; ++i)
    for (int j = 0; j < kViewHeight; ++j) {
      const int64_t gx = int64_t(i - view.offsetX) * view.magnification, gy = int64_t(j - view.offsetY) * view.magnification;
      if (gx >= 0 && gy >= 0 && gx < n && gy < n && view.OverlayGrid.inside(gx, gy) && view.OverlayGrid[gx][gy] == kOverlayCoast)
        put(i, j, kWhite);
    }
  return image;
}

TEST(RenderView, SameFrameAsThePixelByPixelRules) {
  MeshState mesh;
  const int n = 1500;
  mesh.grid.resize(n, n);
  ViewState view;
  view.TdfGrid.resize(n, n);
  view.OverlayGrid.resize(n, n, kOverlayOther);
  // A fixed seed makes each run build the same mesh, so a mismatch can be reproduced. The unsigned
  // arithmetic wraps at 2^32 by definition.
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 134775813u + 1; };
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      mesh.grid[x][y] = int16_t(next() >> 16);  // every 16-bit value, marks and voids among them
      if (next() % 50 == 0) view.TdfGrid[x][y] = uint8_t(next() % 5);
      if (next() % 40 == 0) view.OverlayGrid[x][y] = kOverlayCoast;
    }
  // Guarantees a post of exactly 1000, which is drawn white whatever the palette. It shows only at
  // magnification 1, since 7 is a multiple of neither 2 nor 3.
  mesh.grid[7][7] = 1000;
  mesh.GridWidth = n;
  // 100 rows of posts and overlay remain stored past GridHeight, so both renderers must stop the
  // mesh at 1400 and still draw coast beyond it.
  mesh.GridHeight = n - 100;
  mesh.LowestElevation = -50;
  mesh.HighestElevation = 2500;
  // For the 4096 size this puts the west band at x 46 to 60 and another at y 1040 to 1055. In the
  // size128 case the bands fall outside the mesh.
  mesh.TheaterCenterPosX = 2100;
  mesh.TheaterCenterPosY = -1000;
  view.ShowTdfGrid = true;
  view.overlay = true;
  const Palette palette = DefaultPalette();
  // The offsets have mixed signs to cover both borders: -40 at magnification 2 starts the frame at
  // post 80, while 13 leaves the first 13 rows without posts.
  for (auto [m, ox, oy, size128] : {std::tuple{1, 0, 0, false}, {2, -40, 13, false}, {3, 5, -7, true}}) {
    view.magnification = m;
    view.offsetX = ox;
    view.offsetY = oy;
    view.size128 = size128;
    // Comparing inside EXPECT_TRUE keeps a failure down to the magnification instead of printing
    // two pixel buffers.
    EXPECT_TRUE(RenderView(mesh, view, palette).rgb == StraightRenderView(mesh, view, palette).rgb) << m;
  }
}

}  // namespace
}  // namespace tessaret
