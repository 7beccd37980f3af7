/*
 * Runs the level rewriters NormalFix, SetLevelTexture and FixNormals on small files in a temporary
 * directory and checks what they change. A test builds its level with LevelBuilder, writes it out,
 * runs the function and compares the file with the bytes held from before the run. The expected
 * normals come from ComputePostNormal, fed with the elevation grid that the run left in MeshState.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "terrain_files/vertex_normals.h"
#include "level_fixture.h"
#include "terrain_files/level_fixing.h"

namespace tessaret {
namespace {

using testing::LevelBuilder;
using testing::ReadBytes;
using testing::RecordOf;
using testing::TempDir;
using ::testing::ElementsAre;

Paths TerrainIn(const TempDir& dir) {
  Paths p;
  p.TerrainDir = dir.path().string() + "/";
  return p;
}

// Level 1 of 32 posts per side: entries 0 and 3 share one stored segment;
// elevations rise towards the east and north so that the normals differ.
struct FixCase {
  LevelBuilder b;
  // u[i] is the offset that entry i names, so a test can find record j of that entry with
  // RecordOf.
  uint32_t u[4];
};
FixCase SharedLevel() {
  FixCase c;
  // Record j lies at column j % 16 and row j / 16 of its segment, so record 18 here has elevation
  // 2 * 30 + 1 * 7 = 67. The bands 99, 98 and 97 differ so that a record written into the wrong
  // segment shows.
  uint32_t a = c.b.addSegment([](int j) { return PostRecord{uint32_t(j), int16_t(j % 16 * 30 + j / 16 * 7), 99, 1, 1}; });
  uint32_t s1 = c.b.addSegment([](int j) { return PostRecord{5, int16_t(j * 3), 98, 1, 1}; });
  uint32_t s2 = c.b.addSegment([](int j) { return PostRecord{6, int16_t(-j), 97, 1, 1}; });
  c.u[0] = a, c.u[1] = s1, c.u[2] = s2, c.u[3] = a;
  for (uint32_t o : c.u) c.b.entry(o);
  return c;
}

TEST(NormalFix, RewritesOnlyTheNormalBytesFromTheLevelsOwnElevations) {
  TempDir dir;
  FixCase c = SharedLevel();
  const auto path = c.b.write(dir, "THEATER.L1", "THEATER.O1");
  MeshState mesh;
  RecordingFeedback fb;
  NormalFix(mesh, TerrainIn(dir), 32, "1", fb);

  // 768 counts the stored records, 3 segments of 256, not the 1024 posts that the four entries
  // name. The statistics are unsigned: the -1 in record 1 of entry 2 counts as 65535.
  EXPECT_THAT(fb.logLines(), ElementsAre("L1NormalFix...", "Loading L1 elevations...", "num L1 Records: 768",
                                         "highest: 65535 lowest: 0", "Fixing L1 normals...",
                                         "Saving L1 normals..."));
  EXPECT_THAT(fb.statuses(), ElementsAre("segment 0,0", "segment 1,0"));
  EXPECT_EQ(fb.overallSteps(), 1);

  // The current grid stays in file order: F[r][c].
  ASSERT_EQ(mesh.GridWidth, 32);
  const TSrtmGrid& f = mesh.grid;
  EXPECT_EQ(f[0][1], 30);         // entry 0, record 1
  EXPECT_EQ(f[16][2], -2);        // entry 2
  EXPECT_EQ(f[16][16 + 2], 60);   // entry 3 = the shared segment again
  const TSrtmGrid g = ToGridOrder(f);

  const auto level = ReadBytes(path);
  ASSERT_EQ(level.size(), c.b.level.size());
  for (int i : {1, 2, 3})  // the shared segment ends with the normals of entry 3
    for (int j = 0; j < 256; ++j) {
      const PostRecord before = RecordOf(c.b.level, c.u[i], j), after = RecordOf(level, c.u[i], j);
      // The grid's y runs against the file rows: entry 2, record 0 is file row 16 and so y = 15.
      const int x = 16 * (i % 2) + j % 16, y = 31 - (16 * (i / 2) + j / 16);
      const PostNormal p = ComputePostNormal(g, x, y, 32);
      ASSERT_EQ(after, (PostRecord{before.texture, before.elevation, before.band, p.azimuth, p.slope})) << i << " " << j;
    }
}

// A record is 9 bytes with azimuth and slope last. Cutting 2 bytes takes just those two, which the
// run only writes; cutting 3 also takes the band code, which it has to read.
TEST(NormalFix, ALevelEndingInsideItsLastRecord) {
  for (int cut : {2, 3}) {
    TempDir dir;
    FixCase c = SharedLevel();
    c.b.level.resize(c.b.level.size() - cut);  // the last stored record is the last of entry 2
    const auto path = c.b.write(dir, "THEATER.L1", "THEATER.O1");
    MeshState mesh;
    RecordingFeedback fb;
    if (cut == 3) {  // its band code is missing: the read over it fails
      EXPECT_THROW(NormalFix(mesh, TerrainIn(dir), 32, "1", fb), FileError);
      // The read has to fail before the first write, so the file still holds its old bytes.
      EXPECT_EQ(ReadBytes(path), c.b.level);
      continue;
    }
    NormalFix(mesh, TerrainIn(dir), 32, "1", fb);  // the normal bytes complete the record
    const auto level = ReadBytes(path);
    ASSERT_EQ(level.size(), c.b.level.size() + cut);
    // Entry 2, record 255 is file row 31, column 15, which is x = 15, y = 0 in grid order.
    const PostNormal p = ComputePostNormal(ToGridOrder(mesh.grid), 31 - 16, 31 - 31, 32);
    EXPECT_EQ(level[level.size() - 2], p.azimuth);
    EXPECT_EQ(level[level.size() - 1], p.slope);
  }
}

TEST(SetLevelTexture, SetsEveryTextureIdToTwoAndNothingElse) {
  TempDir dir;
  FixCase c = SharedLevel();
  const auto path = c.b.write(dir, "THEATER.L1", "THEATER.O1");
  MeshState mesh;
  RecordingFeedback fb;
  SetLevelTexture(mesh, TerrainIn(dir), 32, "1", fb);
  EXPECT_THAT(fb.logLines(), ElementsAre("SetL1Texture...", "Loading L1 elevations...", "num L1 Records: 768"));
  EXPECT_THAT(fb.statuses(), ElementsAre("segment 0,0", "segment 1,0"));
  EXPECT_EQ(mesh.GridHeight, 32);
  auto expected = c.b.level;
  // The stored segments lie side by side without gaps, so steps of one record from the start meet
  // each texture id once, those of the shared segment too.
  for (size_t r = 0; r < expected.size(); r += kPostRecordSize) PutU32(expected.data() + r, 2);
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(SetLevelTexture, ASegmentPastTheEndFailsAndChangesNothing) {
  TempDir dir;
  FixCase c = SharedLevel();
  // Byte 8 is where entry 2 starts. Its segment now begins right at the end of the file while
  // entries 0 and 1 stay valid, so a run that wrote as it went would already have changed those
  // two.
  PutU32(c.b.offsets.data() + 8, uint32_t(c.b.level.size()));
  const auto path = c.b.write(dir, "THEATER.L1", "THEATER.O1");
  MeshState mesh;
  RecordingFeedback fb;
  EXPECT_THROW(SetLevelTexture(mesh, TerrainIn(dir), 32, "1", fb), FileError);
  EXPECT_EQ(ReadBytes(path), c.b.level);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

// Fix Normals is for the standard theater of 4096 posts: offset files of
// another theater are refused before any level is touched.
TEST(FixNormals, RefusesATheaterOfAnotherSizeBeforeWriting) {
  TempDir dir;
  std::vector<std::vector<uint8_t>> before;
  for (int k = 0; k <= 5; ++k) {
    const int s = (512 >> k) / 16;  // a 512 theater: 32 … 1 segments a side
    LevelBuilder b;
    const uint32_t seg = b.addSegment([](int j) { return PostRecord{1, int16_t(j), 180, 1, 1}; });
    // The entries all name one stored segment, so each level file is 2304 bytes while its offset
    // file has the full count: 1024 entries at level 0, one at level 5.
    for (int i = 0; i < s * s; ++i) b.entry(seg);
    b.write(dir, "THEATER.L" + std::to_string(k), "THEATER.O" + std::to_string(k));
    before.push_back(ReadBytes(dir / ("THEATER.L" + std::to_string(k))));
  }
  MeshState mesh;
  RecordingFeedback fb;
  try {
    FixNormals(mesh, TerrainIn(dir), fb);
    FAIL() << "a 512 theater was accepted";
  } catch (const FileError& e) {
    // Level 0 is the one reported: it has 32 * 32 = 1024 segments, where 4096 posts a side need
    // 256 * 256 = 65536.
    EXPECT_NE(std::string(e.what()).find("THEATER.O0"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("holds 1024 segments"), std::string::npos) << e.what();
  }
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(ReadBytes(dir / ("THEATER.L" + std::to_string(k))), before[k]) << k;
  // NormalFix logs a line of its own, so an empty log shows that no level got that far.
  EXPECT_TRUE(fb.logLines().empty());
}

}  // namespace
}  // namespace tessaret
