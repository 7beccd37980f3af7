/*
 * Checks the tools that cut, move and squeeze parts of the current grid. Mesh fills a grid with
 * values computed from each post's position, and Origin recomputes the value of a given source
 * post, so an expectation reads as "this post came from there". The first grid index is the column
 * and the second the row. The tool names do not follow one axis: RemoveLines and ScaleRows change
 * the height, RemoveRows and ScaleLines the width.
 */
#include "viewer/grid_editing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"

namespace tessaret {
namespace {

using ::testing::ElementsAre;

// A w x h mesh whose post (x, y) holds 100 x + y (wrapped to 16 bits):
// every value tells where it came from.
MeshState Mesh(int w, int h) {
  MeshState m;
  m.grid.resize(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) m.grid[x][y] = int16_t(100 * x + y);
  // The size in use is kept apart from the array's own size, so a tool that changes the size has
  // to keep GridWidth and GridHeight right as well.
  m.GridWidth = w;
  m.GridHeight = h;
  return m;
}
int16_t Origin(int x, int y) { return int16_t(100 * x + y); }

TEST(RemoveLines, CutsTheBandAndMovesTheRestUp) {
  MeshState mesh = Mesh(4, 4096);
  RecordingFeedback fb;
  RemoveLines(mesh, 0, 480, fb);
  EXPECT_EQ(mesh.GridHeight, 3616);
  EXPECT_EQ(mesh.grid.height(), 3616);
  EXPECT_EQ(mesh.grid[2][0], Origin(2, 480));
  // The last row and the last column move too.
  EXPECT_EQ(mesh.grid[3][3615], Origin(3, 4095));
  EXPECT_EQ(mesh.grid[3][100], Origin(3, 580));
  EXPECT_THAT(fb.logLines(), ElementsAre("remove lines 0-480, range: 480"));

  MeshState middle = Mesh(3, 10);
  // The end is exclusive: rows 2, 3 and 4 go, old row 5 becomes row 2, and 10 - 3 = 7 rows remain.
  RemoveLines(middle, 2, 5, fb);
  EXPECT_EQ(middle.GridHeight, 7);
  EXPECT_EQ(middle.grid[1][1], Origin(1, 1));
  EXPECT_EQ(middle.grid[1][2], Origin(1, 5));
  EXPECT_EQ(middle.grid[1][6], Origin(1, 9));
}

TEST(RemoveRows, CutsTheBandOfColumns) {
  MeshState mesh = Mesh(20, 3);
  RecordingFeedback fb;
  RemoveRows(mesh, 0, 15, fb);
  EXPECT_EQ(mesh.GridWidth, 5);
  EXPECT_EQ(mesh.grid.width(), 5);
  EXPECT_EQ(mesh.grid[0][1], Origin(15, 1));
  EXPECT_EQ(mesh.grid[4][2], Origin(19, 2));
  EXPECT_THAT(fb.logLines(), ElementsAre("remove rows 0-15"));
}

TEST(MoveArea, OverlappingTargetGetsTheSavedBlock) {
  MeshState mesh = Mesh(10, 10);
  RecordingFeedback fb;
  // The source alone sets the block's size, 5 - 2 = 3 each way; the target's far corner is only
  // logged, so (6,6) stays as it was. Post (3,3) lies in both areas, so the block must be saved,
  // the source cleared and the copy written in that order, or the overlap would end up zero.
  MoveArea(mesh, {2, 5, 2, 5, 3, 9, 3, 9}, fb);  // 3 x 3 from (2,2) to (3,3)
  EXPECT_EQ(mesh.grid[3][3], Origin(2, 2));
  EXPECT_EQ(mesh.grid[5][5], Origin(4, 4));
  EXPECT_EQ(mesh.grid[2][2], 0) << "the source is cleared";
  EXPECT_EQ(mesh.grid[2][4], 0);
  EXPECT_EQ(mesh.grid[6][6], Origin(6, 6));
  EXPECT_THAT(fb.logLines(), ElementsAre("move area (2,2)x(5,5) to (3,3)x(9,9)"));
}

TEST(MoveArea, MoveJapanPreset) {
  MeshState mesh = Mesh(4500, 4500);
  RecordingFeedback fb;
  MoveArea(mesh, kMoveJapanPreset, fb);
  // The block is 4432 - 3150 = 1282 columns by 4438 - 3290 = 1148 rows, so its last post is at
  // offset (1281, 1147).
  EXPECT_EQ(mesh.grid[3033][3310], Origin(3150, 3290));
  EXPECT_EQ(mesh.grid[3033 + 1281][3310 + 1147], Origin(3150 + 1281, 3290 + 1147));
  EXPECT_EQ(mesh.grid[3033 + 1282][3310], 0) << "1282 columns moved, the next one was in the cleared source";
  EXPECT_EQ(mesh.grid[3033][3310 + 1148], Origin(3033, 3310 + 1148));
  EXPECT_THAT(fb.logLines(), ElementsAre("move area (3150,3290)x(4432,4438) to (3033,3310)x(4327,4470)"));
}

TEST(Scale, SqueezesOneAxis) {
  MeshState lines = Mesh(4096, 2);
  RecordingFeedback fb;
  // 4096 * 0.925 = 3788.8, which gives a width of 3789.
  ScaleLines(lines, 0.925, {'.'}, fb);
  EXPECT_EQ(lines.GridWidth, 3789);
  EXPECT_EQ(lines.GridHeight, 2);
  // Column j goes to round(0.925 j): 3 -> 3, 13 -> 12, 4095 -> 3788.
  EXPECT_EQ(lines.grid[3][1], Origin(3, 1));
  EXPECT_EQ(lines.grid[12][0], Origin(13, 0));
  EXPECT_EQ(lines.grid[3788][0], Origin(4095, 0));
  EXPECT_THAT(fb.logLines(), ElementsAre("scale lines by 0.925"));

  MeshState rows = Mesh(2, 20);
  ScaleRows(rows, 0.5, {','}, fb);
  EXPECT_EQ(rows.GridHeight, 10);
  // Rows 0..19 land on round(i / 2): 1 -> 0 (0.5 to even), 2 and 3 -> 1 and 2 …; a later row wins.
  EXPECT_EQ(rows.grid[1][0], Origin(1, 1));
  // Rows 3, 4 and 5 give 1.5, 2 and 2.5, which all round to 2, and row 5 is the last to arrive.
  // Row 19 gives 9.5 and lands on 10, just past the new height, so the array must still reach that
  // far.
  EXPECT_EQ(rows.grid[1][2], Origin(1, 5));
  EXPECT_EQ(rows.grid[1][10], Origin(1, 19)) << "rows past the new height keep what landed there";
  EXPECT_EQ(fb.logLines().back(), "scale rows by 0,5");
}

TEST(Scale, FromXYSqueezesTheCornerRegionOnly) {
  // Just large enough for the region to be 10 columns by 2 rows, which leaves posts on its left
  // and above it to prove untouched.
  MeshState mesh = Mesh(3265, 3292);
  RecordingFeedback fb;
  ScaleLinesFromXY(mesh, 0.5, {'.'}, fb);
  // The region: columns 3255 … 3264, rows 3290 and 3291.
  EXPECT_EQ(mesh.GridWidth, 3265);
  // Along each row k goes to round(k / 2): 2 -> 1; 3, 4 and 5 -> 2; 7, 8 and 9 -> 4.
  EXPECT_EQ(mesh.grid[3255 + 1][3290], Origin(3255 + 2, 3290));
  EXPECT_EQ(mesh.grid[3255 + 2][3290], Origin(3255 + 5, 3290));
  EXPECT_EQ(mesh.grid[3255 + 4][3291], Origin(3255 + 9, 3291));
  EXPECT_EQ(mesh.grid[3255 + 9][3291], Origin(3255 + 9, 3291)) << "past the last target: old value";
  EXPECT_EQ(mesh.grid[3254][3290], Origin(3254, 3290)) << "outside the region";
  EXPECT_EQ(mesh.grid[3256][3289], Origin(3256, 3289));
}

TEST(GridEditing, RefusalsLeaveTheGridUnchanged) {
  // Unequal sides show which axis a limit belongs to: 31 is one past the 30 rows and 21 one past
  // the 20 columns.
  const MeshState original = Mesh(20, 30);
  struct Case {
    const char* what;
    std::function<void(MeshState&, Feedback&)> tool;
  };
  const Case cases[] = {
      {"band past the end", [](MeshState& m, Feedback& fb) { RemoveLines(m, 0, 31, fb); }},
      {"band reversed", [](MeshState& m, Feedback& fb) { RemoveLines(m, 10, 5, fb); }},
      {"negative start", [](MeshState& m, Feedback& fb) { RemoveRows(m, -1, 5, fb); }},
      {"rows past the end", [](MeshState& m, Feedback& fb) { RemoveRows(m, 5, 21, fb); }},
      {"block source outside", [](MeshState& m, Feedback& fb) { MoveArea(m, {25, 31, 0, 5, 0, 0, 0, 0}, fb); }},
      {"block target outside", [](MeshState& m, Feedback& fb) { MoveArea(m, {0, 5, 0, 5, 26, 0, 16, 0}, fb); }},
      {"block of negative size", [](MeshState& m, Feedback& fb) { MoveArea(m, {5, 0, 0, 5, 0, 0, 0, 0}, fb); }},
      {"scale above 1", [](MeshState& m, Feedback& fb) { ScaleLines(m, 1.5, {}, fb); }},
      {"scale 0", [](MeshState& m, Feedback& fb) { ScaleRows(m, 0, {}, fb); }},
      {"corner outside", [](MeshState& m, Feedback& fb) { ScaleLinesFromXY(m, 0.9, {}, fb); }},
  };
  for (const Case& c : cases) {
    MeshState mesh = original;
    RecordingFeedback fb;
    EXPECT_THROW(c.tool(mesh, fb), UsageError) << c.what;
    EXPECT_EQ(mesh.grid, original.grid) << c.what;
    EXPECT_EQ(mesh.GridWidth, 20) << c.what;
    EXPECT_EQ(mesh.GridHeight, 30) << c.what;
    // An empty log means the arguments are checked before the tool announces itself, not only
    // before it changes the grid.
    EXPECT_TRUE(fb.logLines().empty()) << c.what;
  }
  MeshState empty;
  RecordingFeedback fb;
  try {
    RemoveLines(empty, 0, 1, fb);
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "Remove lines: no grid is loaded; load or make a mesh first");
  }
}

}  // namespace
}  // namespace tessaret
