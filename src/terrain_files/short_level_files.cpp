/*
 * Clears the texture id and elevation in a level file's first two segments: the offset table tells
 * where they start, the level image takes the writes, and one save at the end stores them.
 */
#include "terrain_files/short_level_files.h"

#include "terrain_files/level_files.h"
#include "terrain_files/level_image.h"

namespace tessaret {

std::string ShortOffsetFileName(const std::string& levelPath) {
  std::string name = levelPath;
  if (name.size() >= 2) name[name.size() - 2] = 'o';
  return name;
}

void SetZeroSegmentsShort(const std::string& levelPath, const Paths& paths, Feedback& fb) {
  const std::string offsetName = ShortOffsetFileName(levelPath);
  fb.log(offsetName);
  LevelImage level = LevelImage::Load(paths.native(levelPath), LevelAccess::Write);
  const OffsetTable offsets = OffsetTable::Load(paths.native(offsetName));
  for (uint64_t i = 0; i < offsets.entriesUntilEnd(); ++i) {
    const SegmentRef seg{i, offsets.at(i)};
    if (i > 1) continue;
    fb.log("===== BINGO =====");
    for (int j = 0; j < kSegmentPosts; ++j) {
      // Record j starts 7 * j bytes into the segment; its first four bytes are cleared, the other
      // three stay.
      uint8_t* p = level.write(seg, seg.offset + uint64_t(kShortPostRecordSize) * j, 4);
      p[0] = p[1] = p[2] = p[3] = 0;
    }
  }
  level.save();
}

}  // namespace tessaret
