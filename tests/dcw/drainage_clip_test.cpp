// Drainage lines clipped at lakes, with a square lake standing in for the
// lake set.
#include <gtest/gtest.h>

#include <regex>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "dcw/db_files.h"
#include "dcw/drainage_clip.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(ClipDrainageAtLakes, DropsLakePointsAndJoinsAcrossTheLake) {
  TempDir d;
  ByteWriter in;
  // The file is a record count, then for each record a point count and that many x, y float pairs.
  in.i32(3);
  // Crosses the lake (1..2 x 1..2): goes on as one record, jumping it.
  in.i32(4), in.f32(0.5f), in.f32(1.5f), in.f32(1.5f), in.f32(1.5f), in.f32(1.75f), in.f32(1.5f), in.f32(2.5f), in.f32(1.5f);
  in.i32(1), in.f32(1.5f), in.f32(1.25f);  // wholly in the lake: dropped
  in.i32(1), in.f32(5), in.f32(5);
  testing::WriteBytes(d / "drainage.db", in.bytes());
  const LakeTest lake = [](float x, float y) { return x > 1 && x < 2 && y > 1 && y < 2; };
  RecordingFeedback fb;
  const auto r = ClipDrainageAtLakes(d / "drainage.db", d / "clipped.db", lake, fb);
  EXPECT_EQ(r.sourceRecords, 3);
  EXPECT_EQ(r.writtenRecords, 2);
  // Two points of the first record, (1.5, 1.5) and (1.75, 1.5), and the one point of the second
  // lie in the lake.
  EXPECT_EQ(r.droppedPoints, 3);
  EXPECT_EQ(ReadPlainLineDb(d / "clipped.db"), (std::vector<DbLine>{{{0.5f, 1.5f}, {2.5f, 1.5f}}, {{5, 5}}}));
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"iNumSrcRecords 3", "iNumDstRecords 2"}));
  const auto statuses = fb.statuses();
  ASSERT_EQ(statuses.size(), 3u);
  // Timings differ from run to run, so the patterns leave them open. The second number in brackets
  // follows the dropped points, 2, 3 and 3; the first stays at 0 over the dropped record and
  // reaches 1 with the second written one.
  EXPECT_TRUE(std::regex_match(statuses[0], std::regex(R"(0 \(0, 2\) / 3 delta: \d+ \(\d+\) ms, ETA: \d+ hours)"))) << statuses[0];
  EXPECT_TRUE(std::regex_match(statuses[1], std::regex(R"(1 \(0, 3\) / 3 delta: .*)"))) << statuses[1];
  EXPECT_TRUE(std::regex_match(statuses[2], std::regex(R"(2 \(1, 3\) / 3 delta: .*)"))) << statuses[2];
}

TEST(ClipDrainageAtLakes, AnEmptySourceIsAReadErrorAndWritesNothing) {
  TempDir d;
  testing::WriteBytes(d / "drainage.db", {});
  RecordingFeedback fb;
  EXPECT_THROW(ClipDrainageAtLakes(d / "drainage.db", d / "clipped.db", [](float, float) { return false; }, fb), FileError);
  // A source too short for its record count must leave no clipped.db, not even an empty one that
  // could pass for a result.
  EXPECT_FALSE(std::filesystem::exists(d / "clipped.db"));
}

}  // namespace
}  // namespace tessaret
