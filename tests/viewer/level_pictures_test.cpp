/*
 * Checks the pictures drawn from elevation grids and the viewers that load a level file and show
 * it. Small grids pin exact bytes, and Level writes complete level files for the loaders. Row
 * order is the main thing to watch: SrtmImageBytes starts with the highest grid row, DrawLxImage
 * puts that row at the bottom, and WriteGridTable starts with row 0. A loaded level has file row 0
 * as its highest grid row. RecordingViewer stands in for the window and notes what it was asked to
 * show.
 */
#include "viewer/level_pictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "platform/bmp_file.h"
#include "platform/jpeg_file.h"
#include "terrain_files/level0_overlay.h"
#include "terrain_files/level_fixture.h"

namespace tessaret {
namespace {

using ::testing::ElementsAre;
using testing::ReadBytes;
using testing::TempDir;

// Two colours: elevation 0 … 50 dark red, 51 … 100 (10, 20, 30).
Palette TwoColours() { return Palette{{{200, 0, 0}, {10, 20, 30}}}; }

// 3 x 2: row 0 = 0 m, 1000 m, 100 m; row 1 = 2000 m, 1 m, -5 m.
TSrtmGrid SmallGrid() {
  TSrtmGrid g(3, 2);
  g[0][0] = 0, g[1][0] = 1000, g[2][0] = 100;
  g[0][1] = 2000, g[1][1] = 1, g[2][1] = -5;
  return g;
}

TEST(DrawSrtmImage, AreaFormWritesRowsTopDownAsBlueCopies) {
  const Palette palette = TwoColours();
  const ColourScale scale{palette, 0, 100};
  ViewState view;
  RecordingFeedback fb;
  // Each post's blue value is repeated three times, so red (224, 0, 0) comes out as 0, 0, 0 and
  // (10, 20, 30) as 30, 30, 30. The 0 m post is the exception: 0x64, 0x50, 0x3C is its full colour
  // (60, 80, 100) in blue, green, red order.
  const auto bytes = SrtmImageBytes(SmallGrid(), 3, 2, SrtmImageForm::Area, view, scale, fb);
  EXPECT_THAT(bytes, ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0,  // row 1: red 2000 m, palette red, black
                                 0x64, 0x50, 0x3C, 255, 255, 255, 30, 30, 30));  // row 0
  EXPECT_THAT(fb.logLines(), ElementsAre("DrawSrtmImage...", "BmpLine length: 9", "sizeof(BmpLine): 9"));
}

TEST(DrawSrtmImage, LevelFormWritesBlueGreenRed) {
  const Palette palette = TwoColours();
  ViewState view;
  RecordingFeedback fb;
  const auto bytes = SrtmImageBytes(SmallGrid(), 3, 2, SrtmImageForm::Level, view, {palette, 0, 100}, fb);
  EXPECT_THAT(bytes, ElementsAre(0, 0, 224, 0, 0, 200, 0, 0, 0, 100, 80, 60, 255, 255, 255, 30, 20, 10));
}

TEST(DrawSrtmImage, CoastOverlayOnlyWithTheOverlayAndWithoutSrtmArea) {
  const Palette palette = TwoColours();
  ViewState view;
  view.OverlayGrid.resize(4096, 4096, kOverlayOther);
  view.OverlayGrid[2][0] = kOverlayCoast;
  RecordingFeedback fb;
  // Byte 15 is 9 bytes of row 1 plus two pixels of row 0, so it belongs to post (2, 0), the one
  // marked as coast. The lambda captures by reference and therefore sees the flags as they stand
  // at each call.
  const auto pixel = [&] {
    return SrtmImageBytes(SmallGrid(), 3, 2, SrtmImageForm::Area, view, {palette, 0, 100}, fb)[15];
  };
  EXPECT_EQ(pixel(), 30) << "overlay box off";
  view.overlay = true;
  EXPECT_EQ(pixel(), 255);
  view.srtmArea = true;
  EXPECT_EQ(pixel(), 30);
}

TEST(DrawSrtmImage, RefusesASizeLargerThanTheGrid) {
  const Palette palette = TwoColours();
  RecordingFeedback fb;
  EXPECT_THROW(SrtmImageBytes(SmallGrid(), 4, 2, SrtmImageForm::Area, {}, {palette, 0, 100}, fb), UsageError);
  EXPECT_TRUE(fb.logLines().empty());
}

TEST(DrawLxImage, FileRowZeroAtTheBottomAndTheFormBySize) {
  EXPECT_EQ(LxPicturePath("/t/THEATER.L2", 1024), "/t/THEATER.jpg");
  EXPECT_EQ(LxPicturePath("/t/THEATER.L0", 4096), "/t/THEATER.bmp");

  TempDir dir;
  const int n = 16;
  TSrtmGrid g(n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) g[x][y] = y < n / 2 ? 1000 : -1;  // y = 15 is file row 0: black
  const Palette palette = TwoColours();
  RecordingFeedback fb;
  const auto jpg = DrawLxImage(g, n, dir / "THEATER.L2", {palette, 0, 100}, fb);
  EXPECT_EQ(jpg, dir / "THEATER.jpg");
  // JPEG is lossy, so the checks below use limits near white and black instead of exact values.
  const RgbImage picture = ReadJpeg(jpg);
  ASSERT_EQ(picture.width, n);
  EXPECT_GT(picture.rgb[0], 240) << "top row white";
  EXPECT_LT(picture.rgb[3 * (n * (n - 1))], 15) << "bottom row black";
  EXPECT_EQ(fb.logLines().front(), "DrawLxImage...");
  EXPECT_EQ(fb.events().back().kind, RecordingFeedback::Event::OverallPosition);
  EXPECT_EQ(fb.events().back().value, 0);

  TSrtmGrid big(2049, 2049, 1000);
  // One yellow post in the highest grid row, which must come out at the bottom left. BMP keeps
  // exact colours, so it can be compared byte for byte.
  big[0][2048] = 2001;
  const auto bmp = DrawLxImage(big, 2049, dir / "THEATER.L1", {palette, 0, 100}, fb);
  EXPECT_EQ(bmp, dir / "THEATER.bmp");
  const BmpImage read = ReadBmp(bmp);
  ASSERT_EQ(read.width, 2049);
  const std::size_t bottomLeft = 3 * std::size_t(2049) * 2048;
  EXPECT_THAT(std::vector<uint8_t>(read.rgb.begin() + bottomLeft, read.rgb.begin() + bottomLeft + 3),
              ElementsAre(255, 255, 0));
}

// A level of n posts a side whose segment (w, s) holds elevation
// 10 w + s + 1 everywhere for w, s < 4 (the others share one segment of
// 5 m), with post (0, 0) of the first segment at 1000 m.
std::filesystem::path Level(const TempDir& dir, int level, int n) {
  // Segments are 16 posts a side, and the offset entries are written with w as the outer loop.
  // Sharing one segment among all but 16 entries keeps the files small. Only j = 0 of the first
  // segment is raised to 1000 m; the other elevations reach at most 34 m.
  testing::LevelBuilder b;
  const int s = n / 16;
  const uint32_t shared = b.addFlat(5);
  for (int w = 0; w < s; ++w)
    for (int c = 0; c < s; ++c) {
      if (w >= 4 || c >= 4) {
        b.entry(shared);
        continue;
      }
      const auto offset = b.addSegment([&](int j) {
        return PostRecord{2, int16_t(w == 0 && c == 0 && j == 0 ? 1000 : 10 * w + c + 1), 0, 0, 0};
      });
      b.entry(offset);
    }
  const std::string digit = std::to_string(level);
  return b.write(dir, "THEATER.L" + digit, "THEATER.O" + digit);
}

struct RecordingViewer : ViewerHooks {
  int renders = 0;
  std::vector<std::filesystem::path> pictures;
  void render(const MeshState&) override { ++renders; }
  void showPicture(const std::filesystem::path& p) override { pictures.push_back(p); }
};

TEST(LevelViewers, Level1BecomesTheCurrentGridInTheViewer) {
  TempDir dir;
  const auto path = Level(dir, 1, 2048);
  MeshState mesh;
  ViewState view;
  // A leftover offset from an earlier view, which loading has to reset to 0.
  view.offsetX = 55;
  RecordingViewer viewer;
  RecordingFeedback fb;
  LoadL1File(path, mesh, view, viewer, fb);
  EXPECT_EQ(mesh.GridWidth, 2048);
  EXPECT_EQ(mesh.GridHeight, 2048);
  EXPECT_EQ(mesh.grid[0][2047], 1000) << "file row 0 is the top grid row";
  // File row 32 is in segment row w = 2 and column 49 in segment column c = 3, giving 10 * 2 + 3 +
  // 1 = 24. Swapped axes would give 33.
  EXPECT_EQ(mesh.grid[16 * 3 + 1][2047 - 16 * 2], 24);
  EXPECT_EQ(mesh.grid[2047][0], 5);
  EXPECT_EQ(mesh.HighestElevation, 1000);
  EXPECT_TRUE(view.initialized);
  EXPECT_TRUE(view.timerEnabled);
  EXPECT_EQ(view.offsetX, 0);
  EXPECT_EQ(viewer.renders, 1);
  EXPECT_EQ(fb.logLines()[0], "LoadL1File(" + path.string() + ")...");
  EXPECT_EQ(fb.logLines()[1], "Reading L1 file...");
  EXPECT_EQ(fb.events().back().kind, RecordingFeedback::Event::StagePosition);
  EXPECT_EQ(fb.events().back().value, 0);
}

TEST(LevelViewers, Level2GivesItsPictureAndLevel0ItsRawPicture) {
  TempDir dir;
  const Palette palette = TwoColours();
  RecordingViewer viewer;
  RecordingFeedback fb;
  MeshState mesh;
  const auto l2 = Level(dir, 2, 1024);
  LoadL2File(l2, mesh, palette, viewer, fb);
  EXPECT_THAT(viewer.pictures, ElementsAre(dir / "THEATER.jpg"));
  EXPECT_EQ(ReadJpeg(dir / "THEATER.jpg").width, 1024);
  EXPECT_TRUE(mesh.grid.empty()) << "the level-2 viewer leaves the current grid alone";

  const auto l0 = Level(dir, 0, 4096);
  LoadL0File(l0, mesh, {}, palette, dir / "LxImage.raw", fb);
  // The raw picture has no header, just three bytes per post in blue, green, red order. The second
  // post, at 1 m, takes the first palette colour (200, 0, 0) and so reads 0, 0, 200.
  const auto raw = ReadBytes(dir / "LxImage.raw");
  ASSERT_EQ(raw.size(), 3u * 4096 * 4096);
  // The first bytes are the top grid row, which is file row 0: white first.
  EXPECT_THAT(std::vector<uint8_t>(raw.begin(), raw.begin() + 6), ElementsAre(255, 255, 255, 0, 0, 200));
  EXPECT_EQ(viewer.renders, 0);
}

TEST(LevelViewers, ADamagedLevelIsAFileError) {
  TempDir dir;
  const auto path = Level(dir, 1, 2048);
  // The offset file stays whole; only the level itself is cut to three bytes. The failure must
  // come before the mesh is filled or anything is rendered.
  testing::WriteBytes(path, {1, 2, 3});
  MeshState mesh;
  ViewState view;
  RecordingViewer viewer;
  RecordingFeedback fb;
  EXPECT_THROW(LoadL1File(path, mesh, view, viewer, fb), FileError);
  EXPECT_TRUE(mesh.grid.empty());
  EXPECT_EQ(viewer.renders, 0);
}

TEST(GridTable, OneLinePerRowOfTheGridInUse) {
  TempDir dir;
  MeshState mesh;
  mesh.grid = SmallGrid();
  // One column fewer than the array holds, so 100 and -5 must not appear: the size in use decides,
  // not the array's.
  mesh.GridWidth = 2;
  mesh.GridHeight = 2;
  RecordingFeedback fb;
  WriteGridTable(mesh, dir / "grid.txt", fb);
  EXPECT_EQ(testing::ReadText(dir / "grid.txt"), "0\t1000\r\n2000\t1\r\n");
}

}  // namespace
}  // namespace tessaret
