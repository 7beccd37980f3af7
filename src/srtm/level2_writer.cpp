/*
 * Samples the mesh into 7-byte records and an offset table. Both are built in memory and written
 * after the last segment is done. Segments, and the posts inside them, run along the columns
 * first, starting at mesh column 0 and the highest row used.
 */
#include "srtm/level2_writer.h"

#include <filesystem>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

int64_t Level2Feet(int16_t metres) {
  // The cast makes negative metres huge: -1 reads as 65535 and gives about 215010 feet, far over
  // the limit in CreateO2L2.
  return Round(static_cast<long double>(static_cast<uint16_t>(metres)) / 0.3048L);
}

void CreateO2L2(const MeshState& mesh, bool size128, const Paths& paths, Feedback& fb) {
  const int n = size128 ? 8192 : 4096;
  const int segments = n / 64;  // level-2 posts per side are n / 4, 16 to a segment
  const int posts = segments * 16;
  // The last post sits at index 4 x (posts - 1): 1024 posts reach index 4092 and need 4093.
  const int needed = 4 * (posts - 1) + 1;
  if (mesh.grid.width() < needed || mesh.grid.height() < needed)
    throw UsageError("a level 2 of " + IntToStr(posts) + " posts needs a mesh of at least " + IntToStr(needed) +
                     " x " + IntToStr(needed) + " posts; the current one has " + IntToStr(mesh.grid.width()) + " x " +
                     IntToStr(mesh.grid.height()));
  ByteWriter offsets, level;
  fb.stage(int64_t(segments) * segments);
  int64_t step = 0;
  for (int w = 0; w < segments; ++w)
    for (int s = 0; s < segments; ++s) {
      // Taken before the segment's records are added; 256 records of 7 bytes put segment k at byte
      // 1792k.
      offsets.u32(static_cast<uint32_t>(level.bytes().size()));
      for (int t = 0; t < 16; ++t)
        for (int o = 0; o < 16; ++o) {
          const int r = 16 * w + t, c = 16 * s + o;
          int64_t feet = Level2Feet(mesh.grid[4 * c][4 * (posts - 1 - r)]);
          if (feet > 15000) {
            fb.log(IntToStr(feet));
            feet = 0;
          }
          level.u16(0);
          level.u16(static_cast<uint16_t>(feet));
          level.u8(0);
          level.u8(0);
          level.u8(0);
        }
      fb.stagePosition(++step);
    }
  const std::string base = paths.ExeDir + "theater\\kelm_out_2b_nevada.";
  const auto o2 = paths.native(base + "o2"), l2 = paths.native(base + "l2");
  std::error_code ec;
  std::filesystem::create_directories(o2.parent_path(), ec);
  WriteFileAtomic(o2, offsets.bytes());
  WriteFileAtomic(l2, level.bytes());
}

}  // namespace tessaret
