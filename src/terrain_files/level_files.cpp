#include "terrain_files/level_files.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "terrain_files/vertex_normals.h"
#include "platform/drive_map.h"
#include "terrain_files/level_image.h"

namespace tessaret {

namespace {

// Record j (0 … 255) of a segment lies 9 * j bytes after its first record;
// j = 16 t + o for post row t and column o.
constexpr uint64_t RecordAt(uint64_t segmentOffset, int j) { return segmentOffset + uint64_t(kPostRecordSize) * j; }

std::string PostLine(int x, int y) { return IntToStr(x) + " | " + IntToStr(y); }

// The stored elevations of a segment, 256 fields 9 bytes apart.
const uint8_t* SegmentElevations(const LevelImage& level, const SegmentRef& seg) {
  return level.readFields(seg, seg.offset + kElevationField, kPostRecordSize, 2, kSegmentPosts);
}

int SegmentsPerSide(int n) { return n >> 4; }

}  // namespace

PostRecord GetPostRecord(const uint8_t* p) {
  return {GetU32(p + kTextureField), GetI16(p + kElevationField), p[kBandField], p[kAzimuthField], p[kSlopeField]};
}

void PutPostRecord(uint8_t* p, const PostRecord& r) {
  PutU32(p + kTextureField, r.texture);
  PutU16(p + kElevationField, uint16_t(r.elevation));
  p[kBandField] = r.band;
  p[kAzimuthField] = r.azimuth;
  p[kSlopeField] = r.slope;
}

ShortPostRecord GetShortPostRecord(const uint8_t* p) {
  return {GetU16(p + kShortTextureField), GetI16(p + kShortElevationField)};
}

void PutShortPostRecord(uint8_t* p, const ShortPostRecord& r) {
  PutU16(p + kShortTextureField, r.texture);
  PutU16(p + kShortElevationField, uint16_t(r.elevation));
  p[4] = p[5] = p[6] = 0;
}

uint8_t ElevationBandCode(int16_t e) {
  if (e <= 0) return 254;
  if (e >= 16400) return 155;
  // 180 … 184: one step at each band's lower bound, without a branch per band.
  return uint8_t(180 + (e >= 160) + (e >= 660) + (e >= 1640) + (e >= 3280));
}

bool IsFlatSegment(const uint8_t* elevations, int stride) {
  const int16_t first = GetI16(elevations);
  for (int j = 0; j < kSegmentPosts; ++j) {
    const int16_t v = GetI16(elevations + stride * j);
    if (v < 0 || v != first) return false;
  }
  return true;
}

std::string OffsetFileName(const std::string& levelPath, const std::string& levelDigit) {
  const std::string stem = levelPath.size() >= 2 ? levelPath.substr(0, levelPath.size() - 2) : std::string();
  return stem + "O" + levelDigit;
}

std::string OffsetFileName(const std::string& levelPath, int level) { return OffsetFileName(levelPath, IntToStr(level)); }

fs::path OffsetFileFor(const fs::path& levelPath, int level) {
  fs::path p = levelPath.parent_path() / OffsetFileName(levelPath.filename().string(), level);
  return MatchCase(p);
}

namespace {

// The elevations of entry i (its segment at `elevations`) into the grids.
void PlaceSegment(const uint8_t* elevations, uint64_t i, int n, TSrtmGrid* fileOrder, TSrtmGrid* gridOrder) {
  const int s = SegmentsPerSide(n);
  const int r0 = int(i / s) * kSegmentSide, c0 = int(i % s) * kSegmentSide;
  // Row by row into the file-order grid, column by column into the
  // grid-order one, so that the stores stay close together.
  if (fileOrder)
    for (int t = 0; t < kSegmentSide; ++t) {
      int16_t* row = (*fileOrder)[r0 + t] + c0;
      for (int o = 0; o < kSegmentSide; ++o) row[o] = GetI16(elevations + kPostRecordSize * (kSegmentSide * t + o));
    }
  if (gridOrder)
    for (int o = 0; o < kSegmentSide; ++o) {
      int16_t* column = (*gridOrder)[c0 + o] + (n - 1 - r0);
      for (int t = 0; t < kSegmentSide; ++t) column[-t] = GetI16(elevations + kPostRecordSize * (kSegmentSide * t + o));
    }
}

// Entries before the first whose elevations the files do not hold: a last,
// partial offset entry or a segment running past the end of the level.
uint64_t ReadableEntries(const LevelImage& level, const OffsetTable& offsets) {
  const uint64_t whole = offsets.byteSize() / kOffsetEntrySize;
  const uint64_t lastField = kElevationField + uint64_t(kPostRecordSize) * (kSegmentPosts - 1) + 2;
  for (uint64_t i = 0; i < whole; ++i)
    if (offsets.at(i) + lastField > level.size()) return i;
  return whole;
}

}  // namespace

void ReadLevelElevationGrids(const LevelImage& level, const OffsetTable& offsets, int n, TSrtmGrid* fileOrder,
                             TSrtmGrid* gridOrder, int16_t& highest, int16_t& lowest, Feedback& fb,
                             const std::function<void(uint64_t)>& beforeSegment) {
  // The statistics are a largest and a smallest value, so the entries can
  // be read on all cores in any order; the feedback follows in entry order.
  const uint64_t readable = ReadableEntries(level, offsets);
  std::mutex statsLock;
  const uint16_t startHi = uint16_t(highest), startLo = uint16_t(lowest);
  uint16_t hi = startHi, lo = startLo;
  ForSlices((long long)readable, WorkerThreads(0, (long long)readable, 256), [&](long long i0, long long i1) {
    uint16_t sliceHi = startHi, sliceLo = startLo;
    for (uint64_t i = uint64_t(i0); i < uint64_t(i1); ++i) {
      const uint8_t* e = SegmentElevations(level, {i, offsets.at(i)});
      for (int j = 0; j < kSegmentPosts; ++j) {
        const uint16_t v = GetU16(e + kPostRecordSize * j);
        sliceHi = std::max(sliceHi, v);
        sliceLo = std::min(sliceLo, v);
      }
      PlaceSegment(e, i, n, fileOrder, gridOrder);
    }
    const std::lock_guard<std::mutex> hold(statsLock);
    hi = std::max(hi, sliceHi);
    lo = std::min(lo, sliceLo);
  });
  highest = int16_t(hi);
  lowest = int16_t(lo);
  for (uint64_t i = 0; i < readable; ++i) {
    if (beforeSegment) beforeSegment(i);
    fb.stagePosition(int64_t(4 * (i + 1)));
  }
  if (readable < offsets.entriesUntilEnd()) {  // the read of that entry fails as the pass would
    if (beforeSegment) beforeSegment(readable);
    SegmentElevations(level, {readable, offsets.at(readable)});
  }
}

LevelElevations ReadLevelElevations(const fs::path& levelPath, int level, int n, Feedback& fb) {
  const int s = SegmentsPerSide(n);
  const LevelImage file = LevelImage::Load(levelPath);
  const OffsetTable offsets = OffsetTable::Load(OffsetFileFor(levelPath, level));
  fb.log("numRecords: " + IntToStr(int64_t(file.size() / kPostRecordSize)));
  offsets.requireAtMost(uint64_t(s) * s, n);
  fb.stage(int64_t(offsets.byteSize()));

  LevelElevations out;
  out.grid.resize(n, n);
  ReadLevelElevationGrids(file, offsets, n, nullptr, &out.grid, out.highest, out.lowest, fb);
  fb.log("highest: " + IntToStr(uint16_t(out.highest)) + " lowest: " + IntToStr(uint16_t(out.lowest)));
  return out;
}

namespace {

// Whether the first `entries` offset entries are all there and name whole
// segments of the level file, so that no read of theirs can fail.
bool EntriesReadable(const LevelImage& level, const OffsetTable& offsets, uint64_t entries) {
  if (offsets.byteSize() / kOffsetEntrySize < entries) return false;
  for (uint64_t i = 0; i < entries; ++i)
    if (offsets.at(i) + uint64_t(kSegmentBytes) > level.size()) return false;
  return true;
}

}  // namespace

void ReadLevelTextures(const fs::path& levelPath, const fs::path& offsetPath, int n, TTextureGrid& grid,
                       Feedback& fb) {
  const int s = SegmentsPerSide(n);
  const LevelImage file = LevelImage::Load(levelPath);
  const OffsetTable offsets = OffsetTable::Load(offsetPath);
  fb.stage(int64_t(offsets.byteSize()));
  const uint64_t entries = uint64_t(s) * s;
  if (grid.width() >= n && grid.height() >= n && EntriesReadable(file, offsets, entries)) {
    // Nothing can fail or be logged: the segment rows are read on all
    // cores, each into its own rows of the grid.
    ForSlices(s, WorkerThreads(0, s, 8), [&](long long w0, long long w1) {
      for (int w = int(w0); w < w1; ++w)
        for (int sc = 0; sc < s; ++sc) {
          const uint64_t i = uint64_t(w) * s + sc;
          const uint8_t* p = file.readFields({i, offsets.at(i)}, offsets.at(i) + kTextureField, kPostRecordSize, 4,
                                             kSegmentPosts);
          for (int o = 0; o < kSegmentSide; ++o) {
            uint32_t* column = grid[std::size_t(kSegmentSide * sc + o)] + (n - 1 - kSegmentSide * w);
            for (int t = 0; t < kSegmentSide; ++t) column[-t] = GetU32(p + kPostRecordSize * (kSegmentSide * t + o));
          }
        }
    });
    for (uint64_t i = 0; i < entries; ++i) fb.stagePosition(int64_t(4 * (i + 1)));
    return;
  }
  for (int w = 0; w < s; ++w)
    for (int sc = 0; sc < s; ++sc) {
      const uint64_t i = uint64_t(w) * s + sc;
      const SegmentRef seg{i, offsets.at(i)};
      const uint8_t* p = file.readFields(seg, seg.offset + kTextureField, kPostRecordSize, 4, kSegmentPosts);
      for (int j = 0; j < kSegmentPosts; ++j) {
        const int x = kSegmentSide * sc + j % kSegmentSide, y = n - 1 - (kSegmentSide * w + j / kSegmentSide);
        try {
          grid.at(x, y) = GetU32(p + kPostRecordSize * j);
        } catch (const GridRangeError&) {
          fb.log(PostLine(x, y));
        }
      }
      fb.stagePosition(int64_t(4 * (i + 1)));
    }
}

TTextureGrid ReadLevelTextures(const fs::path& levelPath, const fs::path& offsetPath, int n, Feedback& fb) {
  const int s = SegmentsPerSide(n);
  const LevelImage file = LevelImage::Load(levelPath);
  const OffsetTable offsets = OffsetTable::Load(offsetPath);
  offsets.requireAtMost(uint64_t(s) * s, n);
  fb.stage(int64_t(offsets.byteSize()));
  TTextureGrid f(n, n);  // file order
  for (uint64_t i = 0; i < offsets.entriesUntilEnd(); ++i) {
    const SegmentRef seg{i, offsets.at(i)};
    const uint8_t* p = file.readFields(seg, seg.offset + kTextureField, kPostRecordSize, 4, kSegmentPosts);
    const int r0 = int(i / s) * kSegmentSide, c0 = int(i % s) * kSegmentSide;
    for (int j = 0; j < kSegmentPosts; ++j)
      f[r0 + j / kSegmentSide][c0 + j % kSegmentSide] = GetU32(p + kPostRecordSize * j);
    fb.stagePosition(int64_t(4 * (i + 1)));
  }
  ToGridOrderInPlace(f);
  return f;
}

namespace {

constexpr uint32_t kNoEntry = UINT32_MAX;

// Whether post [x][y] of a level of n posts per side can be computed from
// `g`: the post and, unless it is a border post, its four neighbours lie in
// the grid.
bool PostInGrid(const TSrtmGrid& g, int x, int y, int n) {
  if (!g.inside(x, y)) return false;
  if (!IsInteriorPost(x, y, n)) return true;
  return g.inside(x - 1, y) && g.inside(x + 1, y) && g.inside(x, y - 1) && g.inside(x, y + 1);
}

// The posts of offset entry i: record j = 16 t + o is grid post
// [16 sc + o][n - 1 - (16 w + t)] for segment row w = i / s, column sc = i % s.
struct EntryPosts {
  int x0, yTop;  // x of o = 0, y of t = 0
  EntryPosts(uint64_t i, int n) : x0(kSegmentSide * int(i % uint64_t(n >> 4))), yTop(n - 1 - kSegmentSide * int(i / uint64_t(n >> 4))) {}
};

// Whether the grid posts of entry i would make a flat segment once written.
bool WritesFlat(const TSrtmGrid& g, int n, uint32_t i) {
  const EntryPosts e(i, n);
  const int16_t first = g[e.x0][e.yTop];
  if (first < 0) return false;
  for (int o = 0; o < kSegmentSide; ++o) {
    const int16_t* column = g[e.x0 + o];
    for (int t = 0; t < kSegmentSide; ++t)
      if (column[e.yTop - t] != first) return false;
  }
  return true;
}

// Elevation, band code and normal bytes of entry i's posts into `segment`;
// the grid covers the level. The differences of all the posts are taken
// first and their normals looked up after, so that the lookups' cache
// misses overlap.
void WriteEntryPosts(uint8_t* segment, const TSrtmGrid& g, int n, uint32_t i, const NormalLookup& normal) {
  const EntryPosts e(i, n);
  // Differences (a, b) of each post, in record order; border posts are level.
  std::array<int, kSegmentPosts> da{}, db{};
  std::array<bool, kSegmentPosts> sloped{};
  for (int o = 0; o < kSegmentSide; ++o) {
    const int x = e.x0 + o;
    const int16_t* column = g[x];
    const bool interiorX = x > 0 && x < n - 1;
    for (int t = 0; t < kSegmentSide; ++t) {
      const int y = e.yTop - t;
      const int16_t v = column[y];
      const int j = kSegmentSide * t + o;
      uint8_t* p = segment + kPostRecordSize * j + kElevationField;
      PutU16(p, uint16_t(v));
      p[kBandField - kElevationField] = ElevationBandCode(v);
      sloped[j] = interiorX && y > 0 && y < n - 1;
      if (sloped[j]) {
        da[j] = int(column[y + 1]) - column[y - 1];
        db[j] = int(g[x - 1][y]) - g[x + 1][y];
        normal.prefetch(da[j], db[j]);
      }
    }
  }
  for (int j = 0; j < kSegmentPosts; ++j) {
    const PostNormal q = sloped[j] ? normal(da[j], db[j]) : PostNormal{};
    uint8_t* p = segment + kPostRecordSize * j;
    p[kAzimuthField] = q.azimuth;
    p[kSlopeField] = q.slope;
  }
}

// The pass over the entries in order, on the level image: for layouts where
// segments overlap or run past the end, and for grids that lack posts.
NewFileBeside WriteLevelInOrder(const fs::path& levelPath, const OffsetTable& offsets, const TSrtmGrid& grid, int n,
                                bool skipFlatSegments, Feedback& fb) {
  const int s = SegmentsPerSide(n);
  LevelImage level = LevelImage::Load(levelPath, LevelAccess::Write);
  for (int w = 0; w < s; ++w)
    for (int sc = 0; sc < s; ++sc) {
      const uint64_t i = uint64_t(w) * s + sc;
      const SegmentRef seg{i, offsets.at(i)};
      // The flat test sees the elevations stored now, after the earlier
      // segments of this pass.
      const uint8_t* stored = SegmentElevations(level, seg);
      if (skipFlatSegments && IsFlatSegment(stored)) continue;
      uint8_t* whole = level.writableWithin(seg.offset, kSegmentBytes);
      for (int j = 0; j < kSegmentPosts; ++j) {
        const int x = kSegmentSide * sc + j % kSegmentSide, y = n - 1 - (kSegmentSide * w + j / kSegmentSide);
        if (!PostInGrid(grid, x, y, n)) {
          fb.log(PostLine(x, y));
          continue;
        }
        const int16_t v = grid[x][y];
        const uint64_t field = RecordAt(seg.offset, j) + kElevationField;
        uint8_t* p = whole ? whole + (field - seg.offset) : level.write(seg, field, 5);
        const PostNormal normal = ComputePostNormal(grid, x, y, n);
        PutU16(p, uint16_t(v));
        p[2] = ElevationBandCode(v);
        p[3] = normal.azimuth;
        p[4] = normal.slope;
      }
      fb.stagePosition(int64_t(4 * (i + 1)));
    }
  return level.saveBeside();
}

}  // namespace

NewFileBeside WriteLevelBeside(const fs::path& levelPath, const fs::path& offsetPath, const TSrtmGrid& grid, int n,
                               bool skipFlatSegments, Feedback& fb, int threads) {
  const int s = SegmentsPerSide(n);
  const LevelSource source = LevelSource::Open(levelPath);
  const OffsetTable offsets = OffsetTable::Load(offsetPath);
  fb.stage(int64_t(offsets.byteSize()));
  // An offset file without the S x S entries fails at its first missing
  // entry, as the pass would.
  const uint64_t entries = uint64_t(s) * s;
  if (offsets.byteSize() / 4 < entries) offsets.at(offsets.byteSize() / 4);
  std::optional<SegmentGroups> groups;
  if (grid.width() >= n && grid.height() >= n) groups = SegmentGroups::Of(offsets, entries, source.size());
  if (!groups) return WriteLevelInOrder(levelPath, offsets, grid, n, skipFlatSegments, fb);

  // Each stored segment ends with the values of the last entry naming it
  // that is written; with skipFlatSegments an entry is skipped when the
  // segment is flat at that moment: as stored, or as the last written entry
  // left it.
  // More writers than this only queue on the new file's lock.
  constexpr int kMostWriters = 8;
  threads = std::min(WorkerThreads(threads, (long long)entries), kMostWriters);
  const NormalLookup normal(n);
  std::vector<uint8_t> written(entries, 0);
  NewFileBeside file = RewriteSegments(
      source, *groups,
      [&](uint8_t* segment, std::span<const uint32_t> named) {
        uint32_t last = kNoEntry;
        bool flat = skipFlatSegments && IsFlatSegment(segment + kElevationField);
        for (const uint32_t i : named) {
          if (flat) continue;
          written[i] = 1;
          last = i;
          if (skipFlatSegments) flat = WritesFlat(grid, n, i);
        }
        if (last != kNoEntry) WriteEntryPosts(segment, grid, n, last, normal);
      },
      threads);
  bool any = false;
  for (uint64_t i = 0; i < entries; ++i)
    if (written[i]) {
      any = true;
      fb.stagePosition(int64_t(4 * (i + 1)));
    }
  if (!any) file.discard();
  return file;
}

void WriteLevel(const fs::path& levelPath, const fs::path& offsetPath, const TSrtmGrid& grid, int n,
                bool skipFlatSegments, Feedback& fb) {
  WriteLevelBeside(levelPath, offsetPath, grid, n, skipFlatSegments, fb).commit();
}

}  // namespace tessaret
