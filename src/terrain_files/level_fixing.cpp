#include "terrain_files/level_fixing.h"

#include "core/file_io.h"
#include "core/numbers.h"
#include "terrain_files/level_files.h"
#include "terrain_files/level_image.h"
#include "terrain_files/normal_grids.h"

namespace tessaret {

namespace {

// The level file TerrainDir + "THEATER.L" + n and its offset file.
struct LevelFiles {
  LevelImage level;
  OffsetTable offsets;
};

LevelFiles OpenLevel(const Paths& paths, const std::string& n, Feedback& fb) {
  const std::string levelName = paths.TerrainDir + "THEATER.L" + n;
  LevelFiles files{LevelImage::Load(paths.native(levelName), LevelAccess::Write),
                   OffsetTable::Load(paths.native(OffsetFileName(levelName, n)))};
  fb.log("num L" + n + " Records: " + IntToStr(int64_t(files.level.size() / kPostRecordSize)));
  return files;
}

// "segment " + row + ",0" at the first segment of every segment row.
void ShowSegmentRow(uint64_t entry, int s, Feedback& fb) {
  if (s > 0 && entry % s == 0) fb.status("segment " + IntToStr(int64_t(entry / s)) + ",0");
}

}  // namespace

void NormalFix(MeshState& mesh, const Paths& paths, int n, const std::string& level, Feedback& fb) {
  const int s = n >> 4;
  fb.log("L" + level + "NormalFix...");
  fb.log("Loading L" + level + " elevations...");
  mesh.GridWidth = mesh.GridHeight = n;
  LevelFiles files = OpenLevel(paths, level, fb);
  mesh.HighestElevation = mesh.LowestElevation = 100;
  files.offsets.requireAtMost(uint64_t(s) * s, n);

  // Kept in file order: the normals of grid post [c][n - 1 - r] come
  // straight from F[r][c] and its neighbours, as from the grid-order grid.
  TSrtmGrid f(n, n);
  fb.stage(int64_t(files.offsets.byteSize()));
  ReadElevationsInFileOrder(files.level, files.offsets, n, f, mesh.HighestElevation, mesh.LowestElevation, fb,
                            [&](uint64_t i) { ShowSegmentRow(i, s, fb); });
  fb.log("highest: " + IntToStr(uint16_t(mesh.HighestElevation)) + " lowest: " +
         IntToStr(uint16_t(mesh.LowestElevation)));

  fb.log("Fixing L" + level + " normals...");
  const NormalGrids normals = ComputeNormalGridsInFileOrder(f, n);

  fb.log("Saving L" + level + " normals...");
  for (uint64_t i = 0; i < files.offsets.entriesUntilEnd(); ++i) {
    const SegmentRef seg{i, files.offsets.at(i)};
    const int r0 = int(i / s) * kSegmentSide, c0 = int(i % s) * kSegmentSide;
    uint8_t* whole = files.level.writableWithin(seg.offset, kSegmentBytes);
    for (int j = 0; j < kSegmentPosts; ++j) {
      const int r = r0 + j / kSegmentSide, c = c0 + j % kSegmentSide;
      const uint8_t azimuth = normals.azimuth[r][c], slope = normals.slope[r][c];
      if (whole) {
        uint8_t* p = whole + kPostRecordSize * j;
        PutU16(p + kElevationField, uint16_t(f[r][c]));
        p[kAzimuthField] = azimuth;
        p[kSlopeField] = slope;
        continue;
      }
      const uint64_t record = seg.offset + uint64_t(kPostRecordSize) * j;
      PutU16(files.level.write(seg, record + kElevationField, 2), uint16_t(f[r][c]));
      files.level.read(seg, record + kBandField, 1);  // the band code is read over, not written
      uint8_t* p = files.level.write(seg, record + kAzimuthField, 2);
      p[0] = azimuth;
      p[1] = slope;
    }
  }
  files.level.save();
  mesh.grid = std::move(f);
  fb.overallStep();
  fb.stagePosition(0);
}

void FixNormals(MeshState& mesh, const Paths& paths, Feedback& fb) {
  for (int k = 0; k <= 5; ++k) NormalFix(mesh, paths, 4096 >> k, IntToStr(k), fb);
}

void SetLevelTexture(MeshState& mesh, const Paths& paths, int n, const std::string& level, Feedback& fb) {
  const int s = n >> 4;
  fb.log("SetL" + level + "Texture...");
  fb.log("Loading L" + level + " elevations...");
  mesh.GridWidth = mesh.GridHeight = n;
  LevelFiles files = OpenLevel(paths, level, fb);
  fb.stage(int64_t(files.offsets.byteSize()));
  for (uint64_t i = 0; i < files.offsets.entriesUntilEnd(); ++i) {
    ShowSegmentRow(i, s, fb);
    const SegmentRef seg{i, files.offsets.at(i)};
    for (int j = 0; j < kSegmentPosts; ++j)
      PutU32(files.level.write(seg, seg.offset + uint64_t(kPostRecordSize) * j + kTextureField, 4), 2);
    fb.stagePosition(int64_t(4 * (i + 1)));
  }
  files.level.save();
}

}  // namespace tessaret
