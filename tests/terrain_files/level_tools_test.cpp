/*
 * Checks two tools that change level files: LoadRawL1File puts the elevations of a 2048 x 2048 raw
 * file into level 1, and SetZeroSegmentsShort clears fields in the segments of the first two
 * offset entries. The tests keep the bytes they built, work out the expected result from them and
 * compare it with the file. Segments are stored in another order than their entries, so a tool
 * that ignored the offsets would fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "level_fixture.h"
#include "terrain_files/raw_level1.h"
#include "terrain_files/short_level_files.h"

namespace tessaret {
namespace {

using testing::LevelBuilder;
using testing::ReadBytes;
using testing::RecordOf;
using testing::TempDir;
using testing::WriteBytes;
using ::testing::ElementsAre;

// Raw value j of row k; row 2047 (file row 0 of the level) starts with
// 20001, 0xFFFF and 20000.
uint16_t RawValue(int j, int k) {
  // 20000 is the highest value accepted. The other values reach at most 2047 * 7 + 2047 = 16376,
  // so these three alone test the limit.
  if (k == 2047 && j < 3) return uint16_t(std::array<int, 3>{20001, 0xFFFF, 20000}[j]);
  return uint16_t((k * 7 + j) % 20000);
}

std::vector<uint8_t> RawFile() {
  std::vector<uint8_t> raw(kRawL1Bytes);
  for (int k = 0; k < kRawL1Side; ++k)
    for (int j = 0; j < kRawL1Side; ++j) PutU16(raw.data() + 2 * (size_t(k) * kRawL1Side + j), RawValue(j, k));
  return raw;
}

// Level 1 with the segments of the first two offset entries only.
LevelBuilder TwoSegmentLevel1(uint32_t (&u)[2]) {
  // Entry 1's segment is stored first, at 0, and entry 0's at 2304. No expected elevation is
  // negative, so a record left at -7 or -8 shows.
  LevelBuilder b;
  u[1] = b.addFlat(-7, 3);
  u[0] = b.addFlat(-8, 4);
  b.entry(u[0]);
  b.entry(u[1]);
  return b;
}

TEST(LoadRawL1File, WritesTheRawElevationsIntoLevel1) {
  TempDir dir;
  uint32_t u[2];
  const LevelBuilder b = TwoSegmentLevel1(u);
  const auto level = b.write(dir, "THEATER.L1", "THEATER.O1");
  WriteBytes(dir / "import.raw", RawFile());
  Paths paths;
  // The level is found through ExeDir here, not TerrainDir; the call names only the raw file.
  paths.ExeDir = dir.path().string() + "/";
  MeshState mesh;
  RecordingFeedback fb;
  const std::string raw = (dir / "import.raw").string();
  LoadRawL1File(raw, mesh, paths, fb);

  // Values are compared as unsigned, so 0xFFFF is 65535 and too high, not -1. The messages give
  // the place in the row, then the raw row.
  EXPECT_THAT(fb.logLines(), ElementsAre("LoadRawL1File(" + raw + ")...", "elevation exceeds 20000 at 0 | 2047",
                                         "elevation exceeds 20000 at 1 | 2047", "highest: 20000 lowest: 0",
                                         "L1 update complete!"));
  EXPECT_EQ(mesh.HighestElevation, 20000);
  const auto bytes = ReadBytes(level);
  ASSERT_EQ(bytes.size(), b.level.size());
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 256; ++j) {
      // File row t is raw row 2047 - t; file column 16 i + o is value 16 i + o.
      const int t = j / 16, c = 16 * i + j % 16;
      const uint16_t v = RawValue(c, 2047 - t);
      PostRecord expected = RecordOf(b.level, u[i], j);
      // Values above the limit become 0, while the texture id, band and normals of the old record
      // have to stay.
      expected.elevation = int16_t(v > 20000 ? 0 : v);
      ASSERT_EQ(RecordOf(bytes, u[i], j), expected) << i << " " << j;
    }
  EXPECT_EQ(RecordOf(bytes, u[0], 2).elevation, 20000);
}

TEST(LoadRawL1File, RefusesARawFileOfAnotherSize) {
  TempDir dir;
  uint32_t u[2];
  const LevelBuilder b = TwoSegmentLevel1(u);
  const auto level = b.write(dir, "THEATER.L1", "THEATER.O1");
  // One row short: 2047 rows of 4096 bytes.
  WriteBytes(dir / "short.raw", std::vector<uint8_t>(4096 * 2047));
  Paths paths;
  paths.ExeDir = dir.path().string() + "/";
  MeshState mesh;
  RecordingFeedback fb;
  try {
    LoadRawL1File((dir / "short.raw").string(), mesh, paths, fb);
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(),
              "it holds 8384512 bytes, but a level-1 raw file holds 2048 rows of 2048 16-bit values (8388608 bytes)");
  }
  EXPECT_EQ(ReadBytes(level), b.level);
}

TEST(SetZeroSegmentsShort, ZeroesTheFirstFourBytesOfTheFirstTwoEntriesSegments) {
  // The o is small here, where OffsetFileName appends a capital.
  EXPECT_EQ(ShortOffsetFileName("C:\\x\\THEATER.L2"), "C:\\x\\THEATER.o2");
  TempDir dir;
  LevelBuilder b(kShortPostRecordSize);
  uint32_t s[3];
  // No id or elevation is 0 beforehand, so each cleared field shows as a change.
  for (int k = 0; k < 3; ++k)
    s[k] = b.addSegment([k](int j) { return PostRecord{uint32_t(100 + k), int16_t(j + 1), 5, 6, 7}; });
  // The first two entries name stored segments 2 and 0; segment 1, which lies between them in the
  // file, has to stay as it is.
  for (int k : {2, 0, 1}) b.entry(s[k]);
  b.write(dir, "THEATER.L2", "THEATER.o2");
  RecordingFeedback fb;
  const std::string level = (dir / "THEATER.L2").string();
  SetZeroSegmentsShort(level, Paths{}, fb);

  EXPECT_THAT(fb.logLines(), ElementsAre((dir / "THEATER.o2").string(), "===== BINGO =====", "===== BINGO ====="));
  auto expected = b.level;
  // The 4 bytes are the 16-bit texture id and the elevation. The 3 bytes after them, set to 5, 6
  // and 7, have to survive.
  for (int k : {2, 0})
    for (int j = 0; j < 256; ++j) std::fill_n(expected.begin() + s[k] + 7 * j, 4, 0);
  EXPECT_EQ(ReadBytes(level), expected);
}

}  // namespace
}  // namespace tessaret
