/*
 * Drives the mesh file operations through the operation table and checks the files and session
 * state they leave. The main test is a chain: a mesh and an overlay level are written by hand,
 * loaded into the session, then saved from it, so the save depends on what the load left behind.
 * The cancel test queues dialog answers beforehand and reads back from the recorded events which
 * dialogs came up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"

#include "workbench/operation_table.h"
#include "workbench/run_operation.h"
#include "state/session.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "terrain_files/mesh_files.h"

namespace tessaret {
namespace {

using ::testing::ElementsAre;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

class MeshOpsTest : public ::testing::Test {
 protected:
  MeshOpsTest() {
    session.paths.ExeDir = dir.path().string() + "/";
    // The game folder is kept apart from the program folder, so a file looked for or written in
    // the wrong one fails the test.
    session.paths.TerrainDir = (dir / "game").string() + "/";
  }
  void run(const std::string& command, std::map<std::string, std::string> given = {}) {
    testing::RunOperation(session, command, std::move(given), fb);
  }

  TempDir dir;
  Session session;
  RecordingFeedback fb;
};

TEST_F(MeshOpsTest, EveryOperationIsListedWithItsHandler) {
  const std::pair<const char*, const char*> ops[] = {
      {"save-250m", "BTN_Save250mClick"},
      {"save-terrain-dat", "BTN_savenosizeClick"},
      {"save-installer-terrain", "SaveInstallerTerrain"},
      {"load-projected", "BTN_load250Click"},
      {"load-250m", "Button8Click"},
      {"save-selection", "Button4Click"},
      {"load-selection", "BTN_loadprojectedClick"},
      {"save-for-interpolation", "BTN_interpolationsaveClick"},
      {"load-interpolated", "BTN_interpolationloadClick"},
      {"upside-down", "UpsideDownStep"},
      {"check-l2-textures", "btnL2TextureBinCheckClick"},
      {"texture-bin-to-text", "TextureBinToText"},
      {"load-texture-list", "BTN_texturebinClick"},
  };
  for (auto [command, handler] : ops) {
    const Operation* op = FindOperation(command);
    ASSERT_NE(op, nullptr) << command;
    EXPECT_EQ(op->handler, handler);
  }
}

TEST_F(MeshOpsTest, ProjectedMeshGoesToTheInstallerWithItsOverlay) {
  // A 513 x 513 theater.250 (512 x 512 in use) and a 16-post level 0 of one segment.
  constexpr int kStored = 513;
  // The header takes 32 bytes: two 32-bit sizes, two doubles and two more 32-bit integers. The
  // 16-bit posts follow row by row.
  ByteWriter mesh;
  for (int32_t v : {kStored, kStored}) mesh.i32(v);
  mesh.f64(0);
  mesh.f64(0);
  mesh.i32(1);
  mesh.i32(1);
  std::vector<int16_t> body(kStored * kStored, 0);
  body[0] = 1;
  body[1] = 2;
  // Index kStored is column 0 of the second stored row, because a row in the file is 513 posts
  // long.
  body[kStored] = 9145;
  body[kStored + 1] = 4;
  for (int16_t v : body) mesh.i16(v);
  WriteBytes(dir / "theater" / "theater.250", mesh.bytes());
  std::vector<uint8_t> level(2304, 0), offsets(4, 0);
  PutU16(&level[4], 50);  // file row 0, column 0: coast
  WriteBytes(dir / "game" / "THEATER.L0", level);
  WriteBytes(dir / "game" / "THEATER.O0", offsets);

  run("load-projected", {{"overlay", "true"}, {"size-128", "false"}});
  EXPECT_TRUE(session.view.overlay);
  ASSERT_EQ(session.view.OverlayGrid.width(), 4096);
  // File row 0 ends up at index 4095, the far end, so the rows are turned over on loading.
  EXPECT_EQ(session.view.OverlayGrid[0][4095], -20000);
  EXPECT_EQ(session.mesh.GridWidth, kStored - 1);

  run("save-installer-terrain");
  const auto bytes = ReadBytes(dir / "terrain" / "terrain.dat");
  constexpr std::size_t kSide = kStored - 1;
  // Two 32-bit sizes and then two bytes a post: 8 + 2 * 512 * 512 = 524296.
  ASSERT_EQ(bytes.size(), 8u + 2u * kSide * kSide);
  EXPECT_EQ(GetI32(&bytes[0]), int(kSide));
  EXPECT_EQ(GetI32(&bytes[4]), int(kSide));
  // Heights are saved in feet without the fraction: 1 m is 3.28 ft and gives 3, 9145 m is 30003.3
  // ft and gives 30003. The large height pins the factor, as a plain 3.28 would give 29995.
  EXPECT_EQ(GetI16(&bytes[8]), 3);                  // 1 m
  EXPECT_EQ(GetI16(&bytes[8 + 2 * kSide]), 30003);  // 9145 m, second row
}

TEST_F(MeshOpsTest, TextureCheckAsksThreeFilesAndStopsQuietlyOnCancel) {
  fb.chooseWith(std::string("THEATER.L2"));
  // Answers are used in the order queued: the first dialog gets a name, the second is cancelled.
  fb.chooseWith(std::nullopt);
  EXPECT_THROW(run("check-l2-textures"), SilentAbort);
  std::vector<std::string> asked;
  for (const auto& e : fb.events())
    if (e.kind == RecordingFeedback::Event::ChooseFile) asked.push_back(e.text);
  EXPECT_THAT(asked, ElementsAre("Select THEATER.L2...", "Select THEATER.O2..."));
  EXPECT_TRUE(fb.logLines().empty());
  EXPECT_TRUE(fb.messages().empty());
}

}  // namespace
}  // namespace tessaret
