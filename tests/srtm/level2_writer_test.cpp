/*
 * Checks the export of the height mesh to a pair of theater files, with metres converted to feet.
 * Every fourth grid post is taken, so indices 0 to 4092 give 1024 posts a side, stored as 4096
 * segments of 16 by 16 records. The .o2 file holds the byte offset of each segment in the .l2
 * file, which holds the records.
 */
#include "srtm/level2_writer.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "srtm/hgt_fixture.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(Level2Feet, ConvertsAsUnsignedMetres) {
  struct Case {
    int16_t metres;
    int64_t feet;
  };
  // The bits of -1 are read as 65535, and 65535 / 0.3048 = 215009.8 rounds to 215010.
  for (const Case& c : {Case{4572, 15000}, Case{4573, 15003}, Case{0, 0}, Case{1, 3}, Case{-1, 215010}})
    EXPECT_EQ(Level2Feet(c.metres), c.feet) << c.metres;
}

TEST(CreateO2L2, WritesEveryFourthPostInShortRecords) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  MeshState mesh;
  mesh.grid.resize(4093, 4093, 100);
  mesh.grid[0][4092] = 4573;       // file row 0, column 0: too high, written as 0
  mesh.grid[4][4092] = 4572;       // column 1: 15000 ft
  mesh.grid[0][4088] = -3;         // file row 1, column 0: negative, logged
  mesh.grid[4 * 1023][0] = 1;      // last row and column: 3 ft
  RecordingFeedback fb;
  CreateO2L2(mesh, false, paths, fb);
  const auto o2 = testing::ReadBytes(dir / "theater" / "kelm_out_2b_nevada.o2");
  const auto l2 = testing::ReadBytes(dir / "theater" / "kelm_out_2b_nevada.l2");
  ASSERT_EQ(o2.size(), 16384u);
  // 4096 segments of 256 records, 7 bytes a record: 1792 bytes a segment.
  ASSERT_EQ(l2.size(), 7340032u);
  for (uint32_t k : {0u, 1u, 63u, 4095u}) EXPECT_EQ(GetU32(&o2[4 * k]), 1792 * k);
  auto elevation = [&](int segment, int t, int o) { return GetU16(&l2[1792 * segment + 7 * (16 * t + o) + 2]); };
  EXPECT_EQ(elevation(0, 0, 0), 0);
  EXPECT_EQ(elevation(0, 0, 1), 15000);
  EXPECT_EQ(elevation(0, 1, 0), 0);
  EXPECT_EQ(elevation(0, 0, 2), 328);  // 100 m
  EXPECT_EQ(elevation(4095, 15, 15), 3);
  EXPECT_EQ(GetU16(&l2[0]), 0);  // texture id
  EXPECT_EQ(l2[4] | l2[5] | l2[6], 0);
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"15003", "215003"}));  // -3 m read as 65533
}

TEST(CreateO2L2, RefusesAMeshSmallerThanTheTheater) {
  TempDir dir;
  MeshState mesh;
  // Post 1023 needs column 4 * 1023 = 4092, which a width of 4092 lacks.
  mesh.grid.resize(4092, 4093, 0);
  RecordingFeedback fb;
  EXPECT_THROW(CreateO2L2(mesh, false, testing::PathsIn(dir.path()), fb), UsageError);
  EXPECT_FALSE(std::filesystem::exists(dir / "theater" / "kelm_out_2b_nevada.o2"));
}

}  // namespace
}  // namespace tessaret
