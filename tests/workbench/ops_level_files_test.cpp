/*
 * Runs level-file operations on small files in a temporary folder and reads the bytes back. The
 * fixture points the session's program and terrain folders at that same folder, so files written
 * there are found whether a call names them or gives just a level number. Refusals are told apart
 * by exception type: SilentAbort for a cancelled dialog, UsageError for a level that is not taken.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "workbench/operation_table.h"
#include "workbench/run_operation.h"
#include "state/session.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "terrain_files/level_files.h"

namespace tessaret {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

class LevelOpsTest : public ::testing::Test {
 protected:
  LevelOpsTest() {
    session.paths.ExeDir = dir.path().string() + "/";
    session.paths.TerrainDir = dir.path().string() + "/";
  }
  void run(const std::string& command, std::map<std::string, std::string> given = {}) {
    testing::RunOperation(session, command, std::move(given), fb);
  }
  // A level of one 16 x 16 segment with texture id 9 and elevation 40.
  std::vector<uint8_t> writeLevel(const std::string& level, const std::string& offset, int recordSize) {
    std::vector<uint8_t> bytes(size_t(256) * recordSize);
    for (int j = 0; j < 256; ++j) {
      PutU16(bytes.data() + recordSize * j, 9);
      // The elevation sits at byte 4 of a 9-byte record and at byte 2 of a record of the other
      // size.
      PutU16(bytes.data() + recordSize * j + (recordSize == 9 ? 4 : 2), 40);
    }
    WriteBytes(dir / level, bytes);
    // The single offset entry is zero: the segment starts at byte 0 of the level file.
    WriteBytes(dir / offset, {0, 0, 0, 0});
    return bytes;
  }

  TempDir dir;
  Session session;
  RecordingFeedback fb;
};

TEST_F(LevelOpsTest, EveryOperationIsListedWithItsHandler) {
  const std::pair<const char*, const char*> ops[] = {
      {"update-l1", "BTN_update_L1Click"},
      {"set-0-segment-2byte", "BTN_set0segment2Click"},
      {"fix-normals", "BTN_fixnormalsClick"},
      {"set-lx-texture", "BTN_SetLxTextureClick"},
  };
  for (auto [command, handler] : ops) {
    const Operation* op = FindOperation(command);
    ASSERT_NE(op, nullptr) << command;
    EXPECT_EQ(op->handler, handler);
  }
}

TEST_F(LevelOpsTest, ACancelledDialogEndsSilentlyAndChangesNothing) {
  const auto before = writeLevel("THEATER.L2", "THEATER.o2", kShortPostRecordSize);
  // No file is named and no answer is queued, so the dialog counts as cancelled.
  EXPECT_THROW(run("set-0-segment-2byte"), SilentAbort);
  EXPECT_EQ(ReadBytes(dir / "THEATER.L2"), before);
  run("set-0-segment-2byte", {{"level-file", (dir / "THEATER.L2").string()}});
  // In a short record these four bytes hold the texture id and the elevation, so both 9 and 40 are
  // gone.
  EXPECT_EQ(GetU32(ReadBytes(dir / "THEATER.L2").data()), 0u);
}

TEST_F(LevelOpsTest, SetLxTextureWorksOnTheChosenLevel) {
  writeLevel("THEATER.L5", "THEATER.O5", kPostRecordSize);
  run("set-lx-texture", {{"level", "5"}});
  EXPECT_EQ(fb.logLines().front(), "SetL5Texture...");
  EXPECT_EQ(GetU32(ReadBytes(dir / "THEATER.L5").data()), 2u);
  EXPECT_THROW(run("set-lx-texture", {{"level", "6"}}), UsageError);
}

}  // namespace
}  // namespace tessaret
