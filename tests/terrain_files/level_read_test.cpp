/*
 * Checks how level files are read into grids, together with the band codes and offset file names
 * that go with them. NumberedLevel gives each post a value made from its file row and column, so a
 * misplaced post shows as a wrong number. The readers find each segment through the offset file
 * and put file row r, column c at grid[c][31 - r] in a level of 32 posts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "level_fixture.h"
#include "terrain_files/level_files.h"

namespace tessaret {
namespace {

using testing::LevelBuilder;
using testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The rows pair the last value of one band with the first of the next, such as 159 and 160. The
// codes don't rise with height: 16400 feet and more gives 155, and 0 shares 254 with the negative
// values.
TEST(ElevationBandCode, BandsAtTheirBounds) {
  const struct {
    int16_t feet;
    uint8_t band;
  } rows[] = {{-32768, 254}, {-1, 254},    {0, 254},     {1, 180},     {159, 180},   {160, 181},
              {659, 181},    {660, 182},   {1639, 182},  {1640, 183},  {3279, 183},  {3280, 184},
              {16399, 184},  {16400, 155}, {32767, 155}};
  for (const auto& r : rows) EXPECT_EQ(ElevationBandCode(r.feet), r.band) << r.feet;
}

TEST(OffsetFileName, CutsTwoCharactersAndAppendsTheLevel) {
  EXPECT_EQ(OffsetFileName("C:\\F4\\terrain\\THEATER.L2", 2), "C:\\F4\\terrain\\THEATER.O2");
  // The appended O is a capital even after a small l, so the name built can differ in case from
  // the file on disk.
  EXPECT_EQ(OffsetFileName("/x/theater.l0", "5"), "/x/theater.O5");
}

// A level of 32 posts per side (2 x 2 segments) whose post at file row r,
// column c has elevation 100 r + c and texture id 1000 r + c. The stored
// segments lie in reverse order of their offset entries.
LevelBuilder NumberedLevel() {
  LevelBuilder b;
  uint32_t offsets[4];
  // Entry 3 is stored first, at 0, and entry 0 last, at 6912. A reader that took the segments as
  // they lie and ignored the table would misplace them.
  for (int i = 3; i >= 0; --i)
    offsets[i] = b.addSegment([&](int j) {
      // Entry i picks a block of 16 x 16 posts and j a post in it: i = 3, j = 255 is row 31,
      // column 31, with elevation 3131 and texture id 31031.
      const int r = 16 * (i / 2) + j / 16, c = 16 * (i % 2) + j % 16;
      return PostRecord{uint32_t(1000 * r + c), int16_t(100 * r + c), 0, 0, 0};
    });
  for (uint32_t u : offsets) b.entry(u);
  return b;
}

TEST(ReadLevelElevations, PlacesEveryPostInGridOrderAndLogsTheStatistics) {
  TempDir dir;
  const auto level = NumberedLevel().write(dir);
  RecordingFeedback fb;
  const LevelElevations got = ReadLevelElevations(level, 2, 32, fb);

  ASSERT_EQ(got.grid.width(), 32);
  EXPECT_EQ(got.grid[0][31], 0);      // file row 0, column 0
  EXPECT_EQ(got.grid[31][0], 3131);   // last file row and column
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) ASSERT_EQ(got.grid[c][31 - r], 100 * r + c) << r << "," << c;
  EXPECT_THAT(fb.logLines(), ElementsAre("numRecords: 1024", "highest: 3131 lowest: 0"));
}

TEST(ReadLevelElevations, ComparesTheStatisticsAsUnsigned) {
  TempDir dir;
  LevelBuilder b;
  b.entry(b.addSegment([](int j) { return PostRecord{0, int16_t(j == 5 ? -1 : 300), 0, 0, 0}; }));
  RecordingFeedback fb;
  const auto got = ReadLevelElevations(b.write(dir), 2, 16, fb);
  // -1 is 65535 as unsigned: the highest; nothing is below the start value 100.
  EXPECT_EQ(fb.logLines().back(), "highest: 65535 lowest: 100");
  // The field reads as a signed number, so the bits logged as 65535 are -1 here.
  EXPECT_EQ(got.highest, -1);
}

TEST(ReadLevelElevations, FindsTheOffsetFileInAnotherCase) {
  TempDir dir;
  const auto level = NumberedLevel().write(dir, "theater.l2", "theater.o2");
  RecordingFeedback fb;
  // OffsetFileName gives theater.O2 for this level, while the file is theater.o2. The 1 is the
  // elevation at file row 0, column 1.
  EXPECT_EQ(ReadLevelElevations(level, 2, 32, fb).grid[1][31], 1);
}

TEST(ReadLevelElevations, RefusesBadOffsetFiles) {
  const struct {
    const char* what;
    std::function<void(LevelBuilder&)> spoil;
    const char* file;
    const char* message;
  } rows[] = {
      {"segment past the end", [](LevelBuilder& b) { PutU32(b.offsets.data() + 12, uint32_t(b.level.size() - 9)); },
       "THEATER.L2",
       "offset entry 3 names a segment at 9207, and offset 9220 lies past the end of the file (9216 bytes)"},
      {"more segments than the size allows", [](LevelBuilder& b) { b.entry(0); }, "THEATER.O2",
       "it names 5 segments, but a level of 32 posts per side has 4"},
      {"partial last entry", [](LevelBuilder& b) { b.offsets.pop_back(); }, "THEATER.O2",
       "offset entry 3 at byte 12 lies past the end of the file (15 bytes)"},
  };
  // In the first row, entry 3 starts at 9216 - 9 = 9207, so its record 0 still fits. Record 1
  // would start at 9216 with its elevation 4 bytes in, which is the 9220 of the message.
  for (const auto& row : rows) {
    TempDir dir;
    LevelBuilder b = NumberedLevel();
    row.spoil(b);
    const auto level = b.write(dir);
    RecordingFeedback fb;
    try {
      ReadLevelElevations(level, 2, 32, fb);
      ADD_FAILURE() << row.what;
    } catch (const FileError& e) {
      // A segment past the end is reported against the level file, the other two faults against
      // the offset file.
      EXPECT_EQ(e.path(), (dir / row.file).string()) << row.what;
      EXPECT_EQ(e.reason(), row.message) << row.what;
    }
  }
}

TEST(ReadLevelTextures, BothPlacementsGiveTheSameGrid) {
  TempDir dir;
  const auto level = NumberedLevel().write(dir);
  RecordingFeedback fb;
  TTextureGrid direct(32, 32);
  // This form fills the caller's grid; the one below returns a new grid.
  ReadLevelTextures(level, dir / "THEATER.O2", 32, direct, fb);
  const TTextureGrid fixed = ReadLevelTextures(level, dir / "THEATER.O2", 32, fb);
  EXPECT_EQ(direct, fixed);
  EXPECT_EQ(direct[0][31], 0u);
  EXPECT_EQ(direct[31][0], 31031u);
  EXPECT_EQ(direct[5][31 - 20], 20005u);
  EXPECT_TRUE(fb.logLines().empty());
}

TEST(ReadLevelTextures, AStoreOutsideTheGridIsLoggedAndReadingGoesOn) {
  TempDir dir;
  const auto level = NumberedLevel().write(dir);
  RecordingFeedback fb;
  TTextureGrid narrow(31, 32);  // column x = 31 is missing
  ReadLevelTextures(level, dir / "THEATER.O2", 32, narrow, fb);
  // One line for each of the 32 file rows, written as x | y, so file row 0 comes first with y =
  // 31.
  ASSERT_EQ(fb.logLines().size(), 32u);
  EXPECT_EQ(fb.logLines().front(), "31 | 31");
  EXPECT_EQ(fb.logLines().back(), "31 | 0");
  // This is record 254 of entry 3, read after column 31 had failed in the rows before it.
  EXPECT_EQ(narrow[30][0], 31030u);  // read on past the failures
}

}  // namespace
}  // namespace tessaret
