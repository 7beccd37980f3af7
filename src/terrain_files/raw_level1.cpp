/*
 * Replaces the elevations of a level-1 terrain file with those of a raw 2048 x 2048 grid. The
 * level image, offset table and raw bytes are loaded and checked first; the raw values then pass
 * through a grid, are turned to file order and are put into the post records segment by segment.
 * The level is saved only after the last segment, but the mesh's highest and lowest elevations are
 * already set while the raw data is read.
 */
#include "terrain_files/raw_level1.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "terrain_files/level_files.h"
#include "terrain_files/level_image.h"

namespace tessaret {

namespace {

// Lies below 32767, so an accepted value keeps its sign when cast to int16_t.
constexpr uint16_t kHighestRawValue = 20000;

// The raw file as a grid G[j][k] (value j of row k); values above 20000 are
// logged and become 0.
TSrtmGrid ReadRawL1(const std::vector<uint8_t>& raw, MeshState& mesh, Feedback& fb) {
  TSrtmGrid g(kRawL1Side, kRawL1Side);
  uint16_t highest = GetU16(raw.data()), lowest = 0;
  fb.stage(int64_t(raw.size()));
  for (int k = 0; k < kRawL1Side; ++k) {
    const uint8_t* row = raw.data() + uint64_t(k) * kRawL1Side * 2;
    for (int j = 0; j < kRawL1Side; ++j) {
      uint16_t v = GetU16(row + 2 * j);
      if (v > kHighestRawValue) {
        fb.log("elevation exceeds 20000 at " + IntToStr(j) + " | " + IntToStr(k));
        v = 0;
      }
      g[j][k] = int16_t(v);
      if (v > highest) highest = v;
      if (v < lowest) lowest = v;
    }
    fb.stagePosition(int64_t(uint64_t(k + 1) * kRawL1Side * 2));
  }
  mesh.HighestElevation = int16_t(highest);
  mesh.LowestElevation = int16_t(lowest);
  fb.log("highest: " + IntToStr(highest) + " lowest: " + IntToStr(lowest));
  return g;
}

}  // namespace

void LoadRawL1File(const std::string& rawPath, MeshState& mesh, const Paths& paths, Feedback& fb) {
  constexpr int s = kRawL1Side / kSegmentSide;  // 128 segments per row
  fb.log("LoadRawL1File(" + rawPath + ")...");
  LevelImage level = LevelImage::Load(paths.native(paths.ExeDir + "THEATER.L1"), LevelAccess::Write);
  const OffsetTable offsets = OffsetTable::Load(paths.native(paths.ExeDir + "THEATER.O1"));
  const fs::path rawFile = paths.native(rawPath);
  const std::vector<uint8_t> raw = ReadFileBytes(rawFile);
  // ReadRawL1 indexes the bytes without bounds checks and relies on this exact size.
  if (raw.size() != kRawL1Bytes)
    throw FileError("read", rawFile.string(),
                    "it holds " + IntToStr(int64_t(raw.size())) +
                        " bytes, but a level-1 raw file holds 2048 rows of 2048 16-bit values (8388608 bytes)");
  // With at most 128 * 128 = 16384 entries, r0 and c0 reach 2032 at most, which keeps the lookups
  // in f inside the grid.
  offsets.requireAtMost(uint64_t(s) * s, kRawL1Side);

  const TSrtmGrid f = ToFileOrder(ReadRawL1(raw, mesh, fb));
  for (uint64_t i = 0; i < offsets.entriesUntilEnd(); ++i) {
    const SegmentRef seg{i, offsets.at(i)};
    // Segments run row by row: i = 130 gives r0 = 16, c0 = 32, and its post j = 17 takes
    // f[17][33].
    const int r0 = int(i / s) * kSegmentSide, c0 = int(i % s) * kSegmentSide;
    for (int j = 0; j < kSegmentPosts; ++j) {
      // Only the two elevation bytes of each record are replaced.
      const uint64_t field = seg.offset + uint64_t(kPostRecordSize) * j + kElevationField;
      PutU16(level.write(seg, field, 2), uint16_t(f[r0 + j / kSegmentSide][c0 + j % kSegmentSide]));
    }
  }
  level.save();
  fb.log("L1 update complete!");
}

}  // namespace tessaret
