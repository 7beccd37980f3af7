// Small level and offset files built in memory for the level-file tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/file_io.h"
#include "fixtures/temp_dir.h"
#include "terrain_files/level_files.h"

namespace tessaret::testing {

class LevelBuilder {
 public:
  explicit LevelBuilder(int recordSize = kPostRecordSize) : recordSize_(recordSize) {}

  // Appends a stored segment whose record j (16 t + o) is record(j);
  // returns its offset.
  uint32_t addSegment(const std::function<PostRecord(int j)>& record) {
    const auto offset = uint32_t(level.size());
    level.resize(level.size() + size_t(kSegmentPosts) * recordSize_);
    for (int j = 0; j < kSegmentPosts; ++j) {
      uint8_t* p = level.data() + offset + size_t(recordSize_) * j;
      const PostRecord r = record(j);
      if (recordSize_ == kPostRecordSize) {
        PutPostRecord(p, r);
      } else {
        PutShortPostRecord(p, {uint16_t(r.texture), r.elevation});
        p[4] = r.band, p[5] = r.azimuth, p[6] = r.slope;  // make the unused bytes visible
      }
    }
    return offset;
  }
  // A segment of 256 records of elevation `e`, texture id `texture`.
  uint32_t addFlat(int16_t e, uint32_t texture = 7) {
    return addSegment([&](int) { return PostRecord{texture, e, 11, 22, 33}; });
  }
  void entry(uint32_t offset) {
    for (int i = 0; i < 4; ++i) offsets.push_back(uint8_t(offset >> (8 * i)));
  }

  // Writes the files; returns the level file's path.
  std::filesystem::path write(const TempDir& dir, const std::string& levelName = "THEATER.L2",
                              const std::string& offsetName = "THEATER.O2") const {
    WriteBytes(dir / levelName, level);
    WriteBytes(dir / offsetName, offsets);
    return dir / levelName;
  }

  std::vector<uint8_t> level;
  std::vector<uint8_t> offsets;

 private:
  int recordSize_;
};

inline PostRecord RecordOf(const std::vector<uint8_t>& level, uint64_t segmentOffset, int j) {
  return GetPostRecord(level.data() + segmentOffset + uint64_t(kPostRecordSize) * j);
}

}  // namespace tessaret::testing
