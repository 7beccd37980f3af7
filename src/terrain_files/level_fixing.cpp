#include "terrain_files/level_fixing.h"

#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "terrain_files/vertex_normals.h"
#include "terrain_files/level_files.h"
#include "terrain_files/level_image.h"

namespace tessaret {

namespace {

// The level file TerrainDir + "THEATER.L" + n and its offset file.
struct LevelFiles {
  LevelImage level;
  OffsetTable offsets;
};

LevelFiles OpenLevel(const Paths& paths, const std::string& n, LevelAccess access, Feedback& fb) {
  const std::string levelName = paths.TerrainDir + "THEATER.L" + n;
  LevelFiles files{LevelImage::Load(paths.native(levelName), access),
                   OffsetTable::Load(paths.native(OffsetFileName(levelName, n)))};
  fb.log("num L" + n + " Records: " + IntToStr(int64_t(files.level.size() / kPostRecordSize)));
  return files;
}

// "segment " + row + ",0" at the first segment of every segment row.
void ShowSegmentRow(uint64_t entry, int s, Feedback& fb) {
  if (s > 0 && entry % s == 0) fb.detail("segment " + IntToStr(int64_t(entry / s)) + ",0");
}

// Azimuth and slope bytes of offset entry i's posts into `segment`, from the
// file-order grid F: grid post [c][n - 1 - r] is F[r][c], so its y + 1
// neighbour is F[r - 1][c] and its x + 1 neighbour F[r][c + 1].
void WriteEntryNormals(uint8_t* segment, const TSrtmGrid& f, int n, uint32_t i, const NormalLookup& normal) {
  const int s = n >> 4, r0 = int(i / uint32_t(s)) * kSegmentSide, c0 = int(i % uint32_t(s)) * kSegmentSide;
  for (int t = 0; t < kSegmentSide; ++t) {
    const int r = r0 + t;
    const int16_t* row = f[r];
    const bool interiorRow = r > 0 && r < n - 1;
    for (int o = 0; o < kSegmentSide; ++o) {
      const int c = c0 + o;
      const PostNormal q = interiorRow && c > 0 && c < n - 1
                               ? normal(int(f[r - 1][c]) - f[r + 1][c], int(row[c - 1]) - row[c + 1])
                               : PostNormal{};
      uint8_t* p = segment + kPostRecordSize * (kSegmentSide * t + o);
      p[kAzimuthField] = q.azimuth;
      p[kSlopeField] = q.slope;
    }
  }
}

// The write of the normals entry by entry, on the level image: for layouts
// where segments overlap or run past the end of the file.
NewFileBeside SaveNormalsInOrder(const fs::path& levelPath, const OffsetTable& offsets, const TSrtmGrid& f, int n,
                                 const NormalLookup& normal) {
  const int s = n >> 4;
  LevelImage level = LevelImage::Load(levelPath, LevelAccess::Write);
  std::vector<uint8_t> normals(kSegmentBytes);
  for (uint64_t i = 0; i < offsets.entriesUntilEnd(); ++i) {
    const SegmentRef seg{i, offsets.at(i)};
    const int r0 = int(i / s) * kSegmentSide, c0 = int(i % s) * kSegmentSide;
    WriteEntryNormals(normals.data(), f, n, uint32_t(i), normal);
    for (int j = 0; j < kSegmentPosts; ++j) {
      const int16_t elevation = f[r0 + j / kSegmentSide][c0 + j % kSegmentSide];
      const uint8_t* q = normals.data() + kPostRecordSize * j;
      const uint64_t record = seg.offset + uint64_t(kPostRecordSize) * j;
      PutU16(level.write(seg, record + kElevationField, 2), uint16_t(elevation));
      level.read(seg, record + kBandField, 1);  // the band code is read over, not written
      uint8_t* p = level.write(seg, record + kAzimuthField, 2);
      p[0] = q[kAzimuthField];
      p[1] = q[kSlopeField];
    }
  }
  return level.saveBeside();
}

// NormalFix up to its flush; the new level file is returned uncommitted.
NewFileBeside NormalFixBeside(MeshState& mesh, const Paths& paths, int n, const std::string& level, Feedback& fb) {
  const int s = n >> 4;
  fb.log("L" + level + "NormalFix...");
  fb.log("Loading L" + level + " elevations...");
  mesh.GridWidth = mesh.GridHeight = n;
  LevelFiles files = OpenLevel(paths, level, LevelAccess::Read, fb);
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
  const NormalLookup normal(n);
  fb.log("Saving L" + level + " normals...");
  // Every entry writes back the elevations it read, which are the stored
  // ones, keeps the band code and writes its normals; so with a plain layout
  // a stored segment ends with the normals of the last entry naming it.
  const uint64_t entries = files.offsets.entriesUntilEnd();
  const std::optional<SegmentGroups> groups = SegmentGroups::Of(files.offsets, entries, files.level.size());
  NewFileBeside file =
      groups ? RewriteSegments(LevelSource::Open(files.level.path()), *groups,
                               [&](uint8_t* segment, std::span<const uint32_t> named) {
                                 WriteEntryNormals(segment, f, n, named.back(), normal);
                               })
             : SaveNormalsInOrder(files.level.path(), files.offsets, f, n, normal);
  mesh.grid = std::move(f);
  fb.overallStep();
  fb.stagePosition(0);
  return file;
}

}  // namespace

void NormalFix(MeshState& mesh, const Paths& paths, int n, const std::string& level, Feedback& fb) {
  NormalFixBeside(mesh, paths, n, level, fb).commit();
}

namespace {

// Fix Normals works on the standard theater: every offset file must hold the
// S_k x S_k entries of a level of 4096 >> k posts, or the segments would be
// placed wrongly. Checked for all six levels before anything is written.
void RequireStandardTheater(const Paths& paths) {
  for (int k = 0; k <= 5; ++k) {
    const std::string levelName = paths.TerrainDir + "THEATER.L" + IntToStr(k);
    const fs::path offsets = paths.native(OffsetFileName(levelName, IntToStr(k)));
    const uint64_t s = uint64_t(4096 >> k) >> 4, bytes = FileSizeOf(offsets);
    if (bytes != 4 * s * s)
      throw FileError("use", offsets.string(),
                      "it holds " + IntToStr(int64_t(bytes / 4)) + " segments, but level " + IntToStr(k) +
                          " of the standard theater (4096 posts) has " + IntToStr(int64_t(s * s)) +
                          "; nothing has been changed");
  }
}

}  // namespace

void FixNormals(MeshState& mesh, const Paths& paths, Feedback& fb) {
  RequireStandardTheater(paths);
  // Each level's flush overlaps the making of the next; the six are put in
  // place together.
  CommitQueue commits;
  fb.overall(6);
  for (int k = 0; k <= 5; ++k) commits.add(NormalFixBeside(mesh, paths, 4096 >> k, IntToStr(k), fb));
  commits.finish();
}

void SetLevelTexture(MeshState& mesh, const Paths& paths, int n, const std::string& level, Feedback& fb) {
  const int s = n >> 4;
  fb.log("SetL" + level + "Texture...");
  fb.log("Loading L" + level + " elevations...");
  mesh.GridWidth = mesh.GridHeight = n;
  LevelFiles files = OpenLevel(paths, level, LevelAccess::Write, fb);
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
