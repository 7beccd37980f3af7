#include "terrain_files/level_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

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

LevelImage LevelImage::Load(const fs::path& path, LevelAccess access) {
  LevelImage l;
  l.path_ = path;
  l.writable_ = access == LevelAccess::Write;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("open", path.string(), std::strerror(errno));
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    throw FileError("seek", path.string(), why);
  }
  if (size > 0) {
    const int protection = l.writable_ ? PROT_READ | PROT_WRITE : PROT_READ;
    void* p = ::mmap(nullptr, size_t(size), protection, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      throw FileError("read", path.string(), why);
    }
    l.map_ = p;
    l.data_ = static_cast<uint8_t*>(p);
    l.size_ = uint64_t(size);
  }
  ::close(fd);
  return l;
}

LevelImage::LevelImage(LevelImage&& o) noexcept { *this = std::move(o); }

LevelImage& LevelImage::operator=(LevelImage&& o) noexcept {
  if (this == &o) return *this;
  unmap();
  path_ = std::move(o.path_);
  grown_ = std::move(o.grown_);
  map_ = std::exchange(o.map_, nullptr);
  data_ = map_ ? static_cast<uint8_t*>(map_) : grown_.data();
  size_ = std::exchange(o.size_, 0);
  writable_ = o.writable_;
  changed_ = o.changed_;
  o.data_ = nullptr;
  return *this;
}

LevelImage::~LevelImage() { unmap(); }

void LevelImage::unmap() {
  if (map_) ::munmap(map_, size_);
  map_ = nullptr;
}

void LevelImage::fail(const char* action, const SegmentRef& seg, uint64_t pos) const {
  throw FileError(action, path_.string(),
                  "offset entry " + Num(seg.entry) + " names a segment at " + Num(seg.offset) + ", and offset " +
                      Num(pos) + " lies past the end of the file (" + Num(size_) + " bytes)");
}

const uint8_t* LevelImage::readFields(const SegmentRef& seg, uint64_t first, uint64_t stride, uint64_t width,
                                      int count) const {
  const uint64_t size = size_;
  if (count <= 0) return data_;
  if (first + stride * uint64_t(count - 1) + width <= size) return data_ + first;
  // The first field that the file does not hold is where a field read fails.
  const uint64_t k = first + width > size ? 0 : (size - first - width) / stride + 1;
  fail("read", seg, first + stride * k);
}

uint8_t* LevelImage::write(const SegmentRef& seg, uint64_t pos, uint64_t width) {
  if (!writable_) throw std::logic_error("level image of " + path_.string() + " was loaded for reading");
  if (pos > size_) fail("write", seg, pos);
  if (pos + width > size_) {
    if (map_) {
      grown_.assign(data_, data_ + size_);
      unmap();
    }
    grown_.resize(pos + width);
    data_ = grown_.data();
    size_ = grown_.size();
  }
  changed_ = true;
  return data_ + pos;
}

void LevelImage::save() const {
  if (changed_) WriteFileAtomic(path_, std::span<const uint8_t>(data_, size_));
}

}  // namespace tessaret
