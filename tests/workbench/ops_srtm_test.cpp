/*
 * Runs the SRTM operations on a session built in each test, with small tiles written to a
 * temporary folder where files are needed. They cover the lock between mesh operations and a
 * background projection, numbers typed with a decimal comma, and the refusal of incomplete tiles.
 * Parameters are read in the session's own number format, so a test sets that format before it
 * runs the operation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "workbench/operation_table.h"
#include "state/session.h"
#include "core/errors.h"
#include "core/recording_feedback.h"
#include "srtm/hgt_fixture.h"

namespace tessaret {
namespace {

void RunOp(Session& s, const std::string& command, std::map<std::string, std::string> given, Feedback& fb) {
  const Operation* op = FindOperation(command);
  ASSERT_NE(op, nullptr) << command;
  op->run(s, Params(&op->params, std::move(given), s.numberFormat), fb);
}

TEST(SrtmOperations, MeshOperationsWaitForARunningProjection) {
  Session s;
  RecordingFeedback fb;
  std::atomic<bool> release{false};
  // The task captures the flag by reference and spins until it is set, so the projection is sure
  // to be still running when interpolate is tried. The test must set the flag and wait before it
  // leaves this scope.
  s.meshWorker = std::make_shared<BackgroundTask>(fb, "Project (low mem)", [&](FeedbackRelay&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  try {
    RunOp(s, "interpolate", {}, fb);
    ADD_FAILURE() << "interpolate ran beside the projection";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Project (low mem)\" is still running"), std::string::npos) << e.what();
  }
  // The refusal comes before the operation logs anything.
  EXPECT_TRUE(fb.logLines().empty());
  release = true;
  s.meshWorker->wait();
  s.mesh.GridWidth = s.mesh.GridHeight = 1;
  // The storage is 2 x 2 for a mesh of 1 x 1, filled with -1; the post turning 0 shows that
  // interpolate now runs.
  s.mesh.grid.resize(2, 2, -1);
  RunOp(s, "interpolate", {}, fb);
  EXPECT_EQ(s.mesh.grid[0][0], 0);
}

TEST(SrtmOperations, DecimalCentresInTheUsersNotation) {
  const Operation* op = FindOperation("estimate-size");
  ASSERT_NE(op, nullptr);
  const std::string lat = op->params[0].defaultValue;
  // The default is kept as text and may carry either separator.
  EXPECT_TRUE(lat == "34.8" || lat == "34,8") << lat;
  Session s;
  s.numberFormat = {','};
  RecordingFeedback fb;
  RunOp(s, "estimate-size", {{"center-lat", "34,8"}, {"center-lon", "-7,77"}}, fb);
  ASSERT_GE(fb.logLines().size(), 2u);
  // The expected text is built from floats, because 34.8f is not exactly 34.8 and the formatter
  // gets the same rounded value here.
  EXPECT_EQ(fb.logLines()[1], "center (lat/long): " + FormatGeneral(34.8f, {','}) + " | " + FormatGeneral(-7.77f, {','}));
}

TEST(SrtmOperations, ProjectionButtonLogsTheSpacingAt30Degrees) {
  Session s;
  RecordingFeedback fb;
  RunOp(s, "projection", {}, fb);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"79"});
}

// Tile names in any case are read; a tile cut short is refused, not read
// as zeros.
TEST(SrtmOperations, ViewSrtm3ReadsNamesOfAnyCaseAndRefusesShortTiles) {
  testing::TempDir dir;
  Session s;
  RecordingFeedback fb;
  const auto lower = testing::WriteTile(dir.path() / "n45w082.hgt", [](int, int) { return int16_t(3); });
  RunOp(s, "view-srtm3", {{"file", lower.string()}}, fb);
  EXPECT_TRUE(fb.messages().empty());
  EXPECT_FALSE(s.terminateRequested);

  const auto cut = testing::WriteTile(dir.path() / "N45W083.hgt", [](int, int) { return int16_t(3); }, 600);
  for (const char* command : {"view-srtm3", "open-hgt"}) {
    SCOPED_TRACE(command);
    EXPECT_THROW(RunOp(s, command, {{"file", cut.string()}}, fb), FileError);
  }
  // A refused tile must not leave a picture behind either.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "N45W083.jpg"));
}

}  // namespace
}  // namespace tessaret
