#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "state/session.h"
#include "platform/png_file.h"
#include "srtm/hgt_fixture.h"
#include "workbench/run_operation.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// fill-voids on a file: a tile named as tiles are is filled in place; one
// whose name gives no position is refused with what a name must look like.
TEST(WorldDataOps, FillVoidsOnATileFillsItAndRefusesANameWithoutPosition) {
  TempDir dir;
  const fs::path tile = dir / "N34E126.hgt";
  // A slope with a void of four samples in it.
  testing::WriteTile(tile, [](int c, int r) {
    return int16_t(c >= 600 && c < 602 && r >= 500 && r < 502 ? -32768 : c + r);
  });
  Session session;
  RecordingFeedback fb;
  testing::RunOperation(session, "fill-voids", {{"file", tile.string()}}, fb);
  const auto& log = fb.logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "void fill: 4 of 4 voids filled"), log.end());

  const fs::path misnamed = dir / "t.hgt";
  fs::copy_file(tile, misnamed);
  try {
    testing::RunOperation(session, "fill-voids", {{"file", misnamed.string()}}, fb);
    ADD_FAILURE() << "a name without a position was taken";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("is not named as a tile (such as N34E126.hgt)"), std::string::npos)
        << e.what();
  }
}

// The land-use view draws the tile it read, not a black frame.
TEST(WorldDataOps, TheLandCoverViewDrawsTheTileRead) {
  TempDir dir;
  std::vector<uint8_t> cells(120 * 120, 0);
  for (int r = 0; r < 120; ++r)
    for (int c = 60; c < 120; ++c) cells[std::size_t(r) * 120 + c] = 255;  // the east half
  testing::WriteBytes(dir / "N45E011.fdd", cells);
  Session session;
  session.paths.ExeDir = dir.path().string() + "/";
  RecordingFeedback fb;
  testing::RunOperation(session, "land-cover-view", {{"file", (dir / "N45E011.fdd").string()}}, fb);
  ASSERT_EQ(session.view.byteGrid.width(), 121);
  testing::RunOperation(session, "render-view", {{"mag", "1"}, {"use-byte-buffer", "true"}}, fb);
  const RgbImage png = ReadPng(dir / "view.png");
  const auto at = [&](int x, int y) { return png.rgb[3 * (std::size_t(y) * png.width + x)]; };
  EXPECT_EQ(at(200, 60), 0);  // past the tile: black
  EXPECT_GT(at(30, 60), 0);   // the west half at the foot of the scale
  EXPECT_GT(at(90, 60), at(30, 60)) << "the east half at its top";
}

}  // namespace
}  // namespace tessaret
