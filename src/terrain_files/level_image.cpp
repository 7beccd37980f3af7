#include "terrain_files/level_image.h"

#include <string>

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {
std::string Num(uint64_t v) { return std::to_string(v); }
}  // namespace

OffsetTable OffsetTable::Load(const fs::path& path) {
  OffsetTable t;
  t.path_ = path;
  t.bytes_ = ReadFileBytes(path);
  return t;
}

uint32_t OffsetTable::at(uint64_t i) const {
  const uint64_t pos = 4 * i;
  if (pos + 4 > bytes_.size())
    throw FileError("read", path_.string(),
                    "offset entry " + Num(i) + " at byte " + Num(pos) + " lies past the end of the file (" +
                        Num(bytes_.size()) + " bytes)");
  return GetU32(bytes_.data() + pos);
}

void OffsetTable::requireAtMost(uint64_t segments, int n) const {
  if (entriesUntilEnd() > segments)
    throw FileError("read", path_.string(),
                    "it names " + Num(entriesUntilEnd()) + " segments, but a level of " + std::to_string(n) +
                        " posts per side has " + Num(segments));
}

LevelImage LevelImage::Load(const fs::path& path) {
  LevelImage l;
  l.path_ = path;
  l.bytes_ = ReadFileBytes(path);
  // Room for the few bytes a write at the very end may add.
  l.bytes_.reserve(l.bytes_.size() + 16);
  return l;
}

void LevelImage::fail(const char* action, const SegmentRef& seg, uint64_t pos) const {
  throw FileError(action, path_.string(),
                  "offset entry " + Num(seg.entry) + " names a segment at " + Num(seg.offset) + ", and offset " +
                      Num(pos) + " lies past the end of the file (" + Num(bytes_.size()) + " bytes)");
}

const uint8_t* LevelImage::readFields(const SegmentRef& seg, uint64_t first, uint64_t stride, uint64_t width,
                                      int count) const {
  const uint64_t size = bytes_.size();
  if (count <= 0) return bytes_.data();
  if (first + stride * uint64_t(count - 1) + width <= size) return bytes_.data() + first;
  // The first field that the file does not hold is where a field read fails.
  const uint64_t k = first + width > size ? 0 : (size - first - width) / stride + 1;
  fail("read", seg, first + stride * k);
}

uint8_t* LevelImage::write(const SegmentRef& seg, uint64_t pos, uint64_t width) {
  if (pos > bytes_.size()) fail("write", seg, pos);
  if (pos + width > bytes_.size()) bytes_.resize(pos + width);
  changed_ = true;
  return bytes_.data() + pos;
}

void LevelImage::save() const {
  if (changed_) WriteFileAtomic(path_, bytes_);
}

}  // namespace tessaret
