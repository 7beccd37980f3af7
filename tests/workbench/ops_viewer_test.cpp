/*
 * Runs the viewer and editing operations on a flat grid of 100 x 50 posts at 1000 m, held in the
 * session. Scrolling changes offsets or the theater centre there, rendering turns that state into
 * a picture file, and editing changes the grid and asks the attached viewer to draw. Several tests
 * run operations in a row on one session, so each step starts from the state the last one left.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "state/session.h"
#include "platform/png_file.h"
#include "viewer/navigation.h"
#include "workbench/operation_table.h"
#include "workbench/run_operation.h"

namespace tessaret {
namespace {

using testing::TempDir;

class ViewerOpsTest : public ::testing::Test {
 protected:
  ViewerOpsTest() {
    session.paths.ExeDir = dir.path().string() + "/";
    session.mesh.grid.resize(100, 50, 1000);
    session.mesh.GridWidth = 100;
    session.mesh.GridHeight = 50;
    session.mesh.TheaterCenterPosX = session.mesh.TheaterCenterPosY = 100000;
  }
  void run(const std::string& command, std::map<std::string, std::string> given = {}) {
    testing::RunOperation(session, command, std::move(given), fb);
  }

  TempDir dir;
  Session session;
  RecordingFeedback fb;
};

TEST_F(ViewerOpsTest, RenderViewWritesTheFrameAsPng) {
  run("scroll-view", {{"panel", "left"}, {"ticks", "2"}, {"step", "5"}});
  // Two ticks of step 5 move the view by 10.
  EXPECT_EQ(session.view.offsetX, 10);
  run("render-view", {{"mag", "1"}});
  const RgbImage png = ReadPng(dir / "view.png");
  ASSERT_EQ(png.width, 945);
  ASSERT_EQ(png.height, 1105);
  // A pixel is three bytes, so 3 * x is its red value in the top row. With offset 10 the 100 posts
  // fill pixels 10 to 109, which leaves 9 and 110 black.
  EXPECT_EQ(png.rgb[3 * 9], 0) << "left of post 0";
  EXPECT_EQ(png.rgb[3 * 10], 255) << "1000 m is white";
  EXPECT_EQ(png.rgb[3 * 110], 0) << "past the grid";
  EXPECT_EQ(fb.logLines().back(), "view 10, 0 written to " + (dir / "view.png").string());

  run("render-view", {{"offset-x", "0"}, {"offset-y", "0"}, {"file", "/" + (dir / "v2.png").relative_path().string()}});
  EXPECT_EQ(session.view.offsetX, 0);
  // No magnification is given in this call, so it goes back to the default of 4 instead of keeping
  // the 1 used before.
  EXPECT_EQ(session.view.magnification, 4);
  EXPECT_EQ(ReadPng(dir / "v2.png").rgb[3 * 24], 255);
  EXPECT_EQ(ReadPng(dir / "v2.png").rgb[3 * 25], 0) << "100 posts at m = 4 fill 25 pixels";
}

TEST_F(ViewerOpsTest, ScrollingIsHeldAtItsLimitAndNeedsAGrid) {
  // The product is 10,000,000,000, more than 32 bits hold, so this also covers overflow before the
  // limit is applied.
  run("scroll-view", {{"panel", "left"}, {"ticks", "100000"}, {"step", "100000"}});
  EXPECT_EQ(session.view.offsetX, kNavigationLimit);
  run("scroll-view", {{"panel", "left"}, {"ticks", "100000"}, {"step", "-100000"}});
  EXPECT_EQ(session.view.offsetX, -kNavigationLimit);
  // This panel moves the theater centre, not the view offset.
  run("scroll-view", {{"panel", "center-right"}, {"ticks", "100000"}, {"step", "100000"}});
  EXPECT_EQ(session.mesh.TheaterCenterPosX, kNavigationLimit);

  Session empty;
  EXPECT_THROW(testing::RunOperation(empty, "scroll-view", {}, fb), UsageError);
}

TEST_F(ViewerOpsTest, EditingToolsTakeTheirBoxesAndRedraw) {
  struct CountingViewer : ViewerHooks {
    int renders = 0;
    void render(const MeshState&) override { ++renders; }
  };
  auto viewer = std::make_shared<CountingViewer>();
  session.viewer = viewer;
  run("remove-lines", {{"y-start", "10"}, {"y-end", "30"}});
  EXPECT_EQ(session.mesh.GridHeight, 30);
  run("scale-lines", {{"scale", "0.5"}});
  EXPECT_EQ(session.mesh.GridWidth, 50);
  EXPECT_EQ(viewer->renders, 2);
  EXPECT_THROW(run("move-area"), UsageError) << "the default block reaches past this small grid";
  // A refused edit must not redraw, so the count stays at one for each edit that worked.
  EXPECT_EQ(viewer->renders, 2);
  EXPECT_THROW(run("move-japan"), UsageError);
  EXPECT_EQ(FindOperation("move-japan")->handler, "BTN_japanClick");
}

TEST_F(ViewerOpsTest, SaveImageWritesTheAreaPicture) {
  run("save-image");
  EXPECT_EQ(testing::ReadBytes(dir / "xSrtmAreaImage.raw").size(), 3u * 100 * 50);
  // This empties the grid alone; the width and height still say 100 x 50, so the refusal has to
  // come from the missing posts.
  session.mesh.grid.clear();
  EXPECT_THROW(run("save-image"), UsageError);
}

TEST_F(ViewerOpsTest, LevelViewerCancelledDialogEndsTheOperationAndChangesNothing) {
  fb.chooseWith(std::nullopt);
  EXPECT_THROW(run("open-l1"), SilentAbort);
  EXPECT_EQ(session.mesh.GridWidth, 100);
  ASSERT_FALSE(fb.events().empty());
  // The dialog is the last event: nothing is reported after the cancel.
  EXPECT_EQ(fb.events().back().kind, RecordingFeedback::Event::ChooseFile);
}

}  // namespace
}  // namespace tessaret
