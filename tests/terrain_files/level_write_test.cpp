#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "../../bench/literal_level_files.h"
#include "core/errors.h"
#include "core/recording_feedback.h"
#include "terrain_files/vertex_normals.h"
#include "level_fixture.h"
#include "terrain_files/level_files.h"

namespace tessaret {
namespace {

using testing::LevelBuilder;
using testing::ReadBytes;
using testing::RecordOf;
using testing::TempDir;

// A grid with slopes in every direction and some negative posts.
TSrtmGrid Hills(int n, int seed = 0) {
  TSrtmGrid g(n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) g[x][y] = int16_t((x * 37 + y * 11 + seed * 5 + (x * y) % 13 * 40) % 900 - 60);
  return g;
}

// The record that WriteLevel makes for post [x][y] from `old`.
PostRecord Written(const TSrtmGrid& g, int x, int y, int n, const PostRecord& old) {
  const PostNormal p = ComputePostNormal(g, x, y, n);
  return {old.texture, g[x][y], ElevationBandCode(g[x][y]), p.azimuth, p.slope};
}

// Expects that segment `offset` holds what WriteLevel writes for offset
// entry `entry` of a level with s segments per side.
void ExpectSegmentWritten(const std::vector<uint8_t>& level, uint32_t offset, int entry, const TSrtmGrid& g, int n,
                          uint32_t texture) {
  const int s = n / 16;
  for (int j = 0; j < 256; ++j) {
    const int x = 16 * (entry % s) + j % 16, y = n - 1 - (16 * (entry / s) + j / 16);
    ASSERT_EQ(RecordOf(level, offset, j), Written(g, x, y, n, {texture, 0, 0, 0, 0})) << "entry " << entry << " j " << j;
  }
}

TEST(WriteLevel, WritesElevationBandAndNormalsOfEveryPostInGridOrder) {
  TempDir dir;
  LevelBuilder b;
  uint32_t u[4];
  for (int i = 3; i >= 0; --i) u[i] = b.addSegment([&](int j) { return PostRecord{uint32_t(i * 1000 + j), 9, 1, 2, 3}; });
  for (uint32_t o : u) b.entry(o);
  const auto path = b.write(dir);
  const TSrtmGrid g = Hills(32);
  RecordingFeedback fb;
  WriteLevel(path, dir / "THEATER.O2", g, 32, false, fb);

  const auto level = ReadBytes(path);
  ASSERT_EQ(level.size(), b.level.size());
  EXPECT_EQ(RecordOf(level, u[0], 0).elevation, g[0][31]);   // file row 0, column 0
  EXPECT_EQ(RecordOf(level, u[3], 255).elevation, g[31][0]);  // last file row and column
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 256; ++j) {
      const int x = 16 * (i % 2) + j % 16, y = 31 - (16 * (i / 2) + j / 16);
      ASSERT_EQ(RecordOf(level, u[i], j), Written(g, x, y, 32, {uint32_t(i * 1000 + j)})) << i << " " << j;
    }
  EXPECT_TRUE(fb.logLines().empty());
}

// Offset entries 0 and 1 name the same stored segment A; entries 2 and 3
// have segments of their own. The grid of 32 posts holds `left` in the
// posts of entry 0 (x < 16, y >= 16) and Hills elsewhere.
struct SharedCase {
  const char* what;
  bool skip;
  std::function<PostRecord(int)> storedA;
  std::optional<int16_t> left;
  int endsWithEntry;  // whose values A holds at the end; -1: its stored ones
};

TEST(WriteLevel, SharedSegmentsAndTheFlatTestFollowTheOrderOfTheEntries) {
  const auto flat50 = [](int) { return PostRecord{7, 50, 11, 22, 33}; };
  const auto rough = [](int j) { return PostRecord{7, int16_t(j), 11, 22, 33}; };
  const SharedCase rows[] = {
      {"later entry wins", false, rough, std::nullopt, 1},
      {"a flat A is skipped for both entries", true, flat50, std::nullopt, -1},
      {"entry 0 makes A flat, so entry 1 skips it", true, rough, int16_t(70), 0},
      {"without the switch a flat A is written twice", false, rough, int16_t(70), 1},
  };
  for (const auto& row : rows) {
    TempDir dir;
    LevelBuilder b;
    const uint32_t a = b.addSegment(row.storedA);
    const uint32_t c = b.addSegment(rough), d = b.addSegment(rough);
    for (uint32_t o : {a, a, c, d}) b.entry(o);
    const auto path = b.write(dir);
    TSrtmGrid g = Hills(32);
    if (row.left)
      for (int x = 0; x < 16; ++x)
        for (int y = 16; y < 32; ++y) g[x][y] = *row.left;
    RecordingFeedback fb;
    WriteLevel(path, dir / "THEATER.O2", g, 32, row.skip, fb);
    const auto level = ReadBytes(path);
    SCOPED_TRACE(row.what);
    if (row.endsWithEntry < 0)
      EXPECT_TRUE(std::equal(b.level.begin(), b.level.begin() + kSegmentBytes, level.begin()));
    else
      ExpectSegmentWritten(level, a, row.endsWithEntry, g, 32, 7);
    ExpectSegmentWritten(level, c, 2, g, 32, 7);
  }
}

TEST(WriteLevel, SkipsOnlyFlatSegmentsOfNonNegativeElevations) {
  const struct {
    int16_t stored;
    bool skip;
    bool unchanged;
  } rows[] = {{50, true, true}, {0, true, true}, {-5, true, false}, {50, false, false}};
  for (const auto& row : rows) {
    TempDir dir;
    LevelBuilder b;
    const uint32_t u = b.addFlat(row.stored);
    b.entry(u);
    const auto path = b.write(dir);
    const TSrtmGrid g = Hills(16, 3);
    RecordingFeedback fb;
    WriteLevel(path, dir / "THEATER.O2", g, 16, row.skip, fb);
    const auto level = ReadBytes(path);
    SCOPED_TRACE(::testing::Message() << row.stored << (row.skip ? " skip" : " write"));
    if (row.unchanged)
      EXPECT_EQ(level, b.level);
    else
      ExpectSegmentWritten(level, u, 0, g, 16, 7);
  }
}

// A level of 64 posts per side with shared segments, flat segments of
// positive, zero and negative elevations, and a last record that ends
// after its elevation.
LevelBuilder MixedLevel() {
  LevelBuilder b;
  std::vector<uint32_t> stored;
  for (int k = 0; k < 12; ++k) {
    if (k % 4 == 1) stored.push_back(b.addFlat(int16_t(k * 10)));
    else if (k == 6) stored.push_back(b.addFlat(-3));
    else if (k == 8) stored.push_back(b.addFlat(0));
    else stored.push_back(b.addSegment([k](int j) { return PostRecord{uint32_t(k), int16_t(j * k % 300), 1, 2, 3}; }));
  }
  const int order[16] = {3, 1, 1, 7, 11, 0, 5, 5, 2, 9, 6, 8, 10, 4, 3, 11};
  for (int k : order) b.entry(stored[k]);
  b.level.resize(b.level.size() - 3);  // segment 11 is the last one stored
  return b;
}

TEST(WriteLevel, InMemoryWriterLeavesTheBytesOfFieldByFieldWriting) {
  const TSrtmGrid g = Hills(64, 1);
  for (bool skip : {false, true}) {
    TempDir fast, literal;
    const LevelBuilder b = MixedLevel();
    const auto fastPath = b.write(fast), literalPath = b.write(literal);
    RecordingFeedback fastFb, literalFb;
    WriteLevel(fastPath, fast / "THEATER.O2", g, 64, skip, fastFb);
    literal::WriteLevel(literalPath, literal / "THEATER.O2", g, 64, skip, literalFb);
    const auto bytes = ReadBytes(fastPath);
    EXPECT_EQ(bytes.size(), b.level.size() + 3) << "the cut record is completed";
    EXPECT_EQ(bytes, ReadBytes(literalPath)) << (skip ? "skip" : "write");
    EXPECT_NE(bytes, b.level);
    EXPECT_EQ(fastFb.logLines(), literalFb.logLines());
  }
}

// A level of 128 posts per side whose stored segments neither overlap nor
// run past the end, so that its segments are written in parallel: shared
// segments named from far apart, flat ones of positive, zero and negative
// elevations, loose bytes between segments and after the last.
LevelBuilder PlainLevel() {
  LevelBuilder b;
  std::vector<uint32_t> stored;
  for (int k = 0; k < 40; ++k) {
    if (k % 9 == 4) b.level.resize(b.level.size() + 11, uint8_t(k));
    if (k % 5 == 1) stored.push_back(b.addFlat(int16_t(k * 10)));
    else if (k == 12) stored.push_back(b.addFlat(-3));
    else if (k == 18) stored.push_back(b.addFlat(0));
    else stored.push_back(b.addSegment([k](int j) { return PostRecord{uint32_t(k), int16_t(j * k % 300), 1, 2, 3}; }));
  }
  b.level.resize(b.level.size() + 4, 0xAB);
  for (int i = 0; i < 64; ++i) b.entry(stored[(i * 17) % 40]);
  return b;
}

// The grid over PlainLevel: hills, with the posts of some entries level
// (so that a later entry naming the same segment finds it flat) or level
// below 0.
TSrtmGrid PlainGrid() {
  TSrtmGrid g = Hills(128, 2);
  for (int i : {1, 6, 22, 45, 50})
    for (int j = 0; j < 256; ++j) g[16 * (i % 8) + j % 16][127 - (16 * (i / 8) + j / 16)] = int16_t(i == 45 ? -8 : 40 * i);
  return g;
}

std::vector<std::tuple<int, std::string, int64_t>> Events(const RecordingFeedback& fb) {
  std::vector<std::tuple<int, std::string, int64_t>> out;
  for (const auto& e : fb.events()) out.emplace_back(int(e.kind), e.text, e.value);
  return out;
}

TEST(WriteLevel, ParallelWriterLeavesTheBytesAndProgressOfFieldByFieldWriting) {
  const TSrtmGrid g = PlainGrid();
  const LevelBuilder b = PlainLevel();
  for (bool skip : {false, true}) {
    TempDir literal;
    const auto literalPath = b.write(literal);
    RecordingFeedback literalFb;
    literal::WriteLevel(literalPath, literal / "THEATER.O2", g, 128, skip, literalFb);
    const auto expected = ReadBytes(literalPath);
    ASSERT_NE(expected, b.level);
    for (int threads : {1, 4, 0}) {
      SCOPED_TRACE(::testing::Message() << (skip ? "skip" : "write") << ", " << threads << " threads");
      TempDir fast;
      const auto fastPath = b.write(fast);
      RecordingFeedback fastFb;
      WriteLevelBeside(fastPath, fast / "THEATER.O2", g, 128, skip, fastFb, threads).commit();
      EXPECT_EQ(ReadBytes(fastPath), expected);
      EXPECT_EQ(Events(fastFb), Events(literalFb));
    }
  }
}

TEST(WriteLevel, NothingWrittenLeavesTheFileAndNoNewOne) {
  TempDir dir;
  LevelBuilder b;
  for (int i = 0; i < 4; ++i) b.entry(b.addFlat(int16_t(10 * i)));
  const auto path = b.write(dir);
  RecordingFeedback fb;
  NewFileBeside file = WriteLevelBeside(path, dir / "THEATER.O2", Hills(32), 32, true, fb);
  EXPECT_TRUE(file.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(WriteLevel, FailsWithoutChangingTheLevelFile) {
  const struct {
    const char* what;
    std::function<void(LevelBuilder&)> spoil;
    const char* file;
    const char* reason;
  } rows[] = {
      {"segment past the end", [](LevelBuilder& b) { PutU32(b.offsets.data() + 8, 8000); }, "THEATER.L2",
       "offset entry 2 names a segment at 8000, and offset 9219 lies past the end of the file (9216 bytes)"},
      {"too few entries", [](LevelBuilder& b) { b.offsets.resize(12); }, "THEATER.O2",
       "offset entry 3 at byte 12 lies past the end of the file (12 bytes)"},
  };
  for (const auto& row : rows) {
    TempDir dir;
    LevelBuilder b;
    for (int i = 0; i < 4; ++i) b.entry(b.addFlat(int16_t(i)));
    row.spoil(b);
    const auto path = b.write(dir);
    RecordingFeedback fb;
    try {
      WriteLevel(path, dir / "THEATER.O2", Hills(32), 32, false, fb);
      ADD_FAILURE() << row.what;
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), (dir / row.file).string()) << row.what;
      EXPECT_EQ(e.reason(), row.reason) << row.what;
    }
    EXPECT_EQ(ReadBytes(path), b.level) << row.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no file left beside";
  }
}

TEST(WriteLevel, APostOutsideTheGridIsLoggedAndLeftAsItWas) {
  TempDir dir;
  LevelBuilder b;
  const uint32_t u = b.addFlat(5);
  b.entry(u);
  const auto path = b.write(dir);
  const TSrtmGrid g(15, 16, 200);  // column x = 15 is missing
  RecordingFeedback fb;
  WriteLevel(path, dir / "THEATER.O2", g, 16, false, fb);
  const auto level = ReadBytes(path);
  EXPECT_EQ(RecordOf(level, u, 15), RecordOf(b.level, u, 15));  // x = 15, y = 15
  EXPECT_EQ(RecordOf(level, u, 0).elevation, 200);
  EXPECT_EQ(fb.logLines().front(), "15 | 15");
  EXPECT_EQ(fb.logLines().back(), "15 | 0");
}

}  // namespace
}  // namespace tessaret
