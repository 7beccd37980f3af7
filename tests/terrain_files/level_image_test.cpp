/*
 * Checks how a level file is divided into its stored segments and rewritten. SegmentGroups::Of
 * turns an offset table into one group for each distinct segment, with the entries that name it,
 * or returns nothing for a layout it refuses. RewriteSegments hands the bytes and entries of each
 * group to a callback and returns a new file, which takes the level's place on commit().
 */
#include "terrain_files/level_image.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/errors.h"
#include "level_fixture.h"

namespace tessaret {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr uint32_t kSeg = kSegmentBytes;

// The table is loaded from a real file, so a second call with the same directory replaces
// THEATER.O1.
OffsetTable OffsetsOf(const TempDir& dir, const std::vector<uint32_t>& entries) {
  std::vector<uint8_t> bytes(4 * entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) PutU32(bytes.data() + 4 * i, entries[i]);
  WriteBytes(dir / "THEATER.O1", bytes);
  return OffsetTable::Load(dir / "THEATER.O1");
}

TEST(SegmentGroups, GroupsSharedSegmentsAndRefusesLayoutsThatOverlapOrRunPastTheEnd) {
  const struct {
    const char* what;
    std::vector<uint32_t> entries;
    uint64_t levelSize;
    // True where Of has to return groups, false where it has to return nothing.
    bool plain;
  } rows[] = {
      {"gaps, a shared segment, bytes after the last", {kSeg + 100, 0, kSeg + 100, 3 * kSeg}, 4 * kSeg + 7, true},
      {"segments side by side up to the end", {kSeg, 0}, 2 * kSeg, true},
      {"one record's overlap", {0, 9}, 3 * kSeg, false},
      {"a segment one byte past the end", {0, kSeg + 1}, 2 * kSeg, false},
  };
  for (const auto& row : rows) {
    TempDir dir;
    const auto groups = SegmentGroups::Of(OffsetsOf(dir, row.entries), row.entries.size(), row.levelSize);
    EXPECT_EQ(groups.has_value(), row.plain) << row.what;
  }
  TempDir dir;
  // Groups come in order of offset, not of entry: entry 1 at 0, then entries 0 and 2 at kSeg +
  // 100, then entry 3.
  const auto groups = SegmentGroups::Of(OffsetsOf(dir, {kSeg + 100, 0, kSeg + 100, 3 * kSeg}), 4, 4 * kSeg);
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->count(), 3u);
  EXPECT_EQ(groups->offset(0), 0u);
  EXPECT_EQ(groups->offset(1), kSeg + 100);
  EXPECT_EQ(std::vector<uint32_t>(groups->entries(1).begin(), groups->entries(1).end()), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(groups->entries(2)[0], 3u);
  EXPECT_FALSE(SegmentGroups::Of(OffsetsOf(dir, {0, kSeg}), 3, 4 * kSeg)) << "fewer entries than asked for";
}

// A level of 40 stored segments with gaps between some, bytes after the
// last, and 64 entries naming them in a scrambled order (some twice).
struct ScrambledLevel {
  std::vector<uint8_t> level;
  std::vector<uint32_t> entries;
  ScrambledLevel() {
    std::vector<uint32_t> stored;
    for (int k = 0; k < 40; ++k) {
      // This happens at k = 3, 10, 17, 24, 31 and 38; the first gap is 39 bytes of value 3. The
      // bytes belong to no segment and have to come through a rewrite unchanged.
      if (k % 7 == 3) level.resize(level.size() + 13 * k, uint8_t(k));  // a gap of loose bytes
      stored.push_back(uint32_t(level.size()));
      for (uint32_t b = 0; b < kSeg; ++b) level.push_back(uint8_t(b * 31 + k));
    }
    level.resize(level.size() + 5, 0xEE);
    // 23 and 40 share no factor, so entries 0 to 39 name each segment once, and entries 40 to 63
    // name those of entries 0 to 23 again.
    for (int i = 0; i < 64; ++i) entries.push_back(stored[(i * 23) % 40]);
  }
};

// Each segment gets the number of its entries and the last of them written
// into every record's last two bytes, and its first byte counted up.
void Mark(uint8_t* segment, std::span<const uint32_t> named) {
  for (int j = 0; j < kSegmentPosts; ++j) {
    segment[kPostRecordSize * j + 7] = uint8_t(named.size());
    segment[kPostRecordSize * j + 8] = uint8_t(named.back());
  }
  // The result depends on the old byte, so a segment handed over twice, or not at all, gives a
  // different file.
  ++segment[0];
}

TEST(RewriteSegments, EveryPieceSizeAndThreadCountGivesTheBytesOfOneStraightPass) {
  const ScrambledLevel s;
  std::vector<uint8_t> expected = s.level;
  // A plain search finds the entries of each offset without SegmentGroups, so the expected bytes
  // don't rest on the code under test. The index i rises, so named.back() is the highest entry.
  for (uint32_t offset = 0; offset < s.level.size(); ++offset) {
    std::vector<uint32_t> named;
    for (uint32_t i = 0; i < s.entries.size(); ++i)
      if (s.entries[i] == offset) named.push_back(i);
    if (!named.empty()) Mark(expected.data() + offset, named);
  }
  // With segments of 2304 bytes, a piece of 1 is smaller than a segment, 3000 has room for one but
  // not two, and 20000 for several. Mark needs a whole segment whatever the piece size.
  for (uint64_t piece : {uint64_t(1), uint64_t(3000), uint64_t(20000), kLevelPieceBytes})
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(::testing::Message() << "pieces of " << piece << ", " << threads << " threads");
      TempDir dir;
      WriteBytes(dir / "THEATER.L1", s.level);
      const auto groups = SegmentGroups::Of(OffsetsOf(dir, s.entries), s.entries.size(), s.level.size());
      ASSERT_TRUE(groups);
      NewFileBeside file = RewriteSegments(LevelSource::Open(dir / "THEATER.L1"), *groups, Mark, threads, piece);
      EXPECT_EQ(ReadBytes(dir / "THEATER.L1"), s.level) << "the old file stays until the commit";
      file.commit();
      EXPECT_EQ(ReadBytes(dir / "THEATER.L1"), expected);
    }
}

TEST(RewriteSegments, AFailingRewriteLeavesTheLevelAndNoNewFile) {
  const ScrambledLevel s;
  TempDir dir;
  WriteBytes(dir / "THEATER.L1", s.level);
  const auto groups = SegmentGroups::Of(OffsetsOf(dir, s.entries), s.entries.size(), s.level.size());
  ASSERT_TRUE(groups);
  auto failing = [](uint8_t*, std::span<const uint32_t> named) {
    // Entry 40 names the same segment as entry 0, since 40 * 23 % 40 is 0, so exactly one group
    // throws. The exception has to reach the caller although four threads are asked for.
    if (named.back() == 40) throw std::runtime_error("rewrite failed");
  };
  EXPECT_THROW(RewriteSegments(LevelSource::Open(dir / "THEATER.L1"), *groups, failing, 4, 3000), std::runtime_error);
  EXPECT_EQ(ReadBytes(dir / "THEATER.L1"), s.level);
  // The two files are THEATER.L1 and THEATER.O1.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  EXPECT_THROW(LevelSource::Open(dir / "THEATER.L9"), FileError);
  EXPECT_THROW(LevelSource::Open(dir.path()), FileError);
}

}  // namespace
}  // namespace tessaret
