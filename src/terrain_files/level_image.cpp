/*
 * Reads segment offset tables and level files, checks accesses against the file size, and produces
 * changed level files beside the old ones. LevelImage keeps a whole file in memory for
 * field-by-field work, where the order of writes can matter. SegmentGroups::Of instead tests
 * whether the segments lie apart and inside the file; if so, RewriteSegments can pass pieces from
 * a LevelSource through worker threads in any order. Both routes end in an uncommitted
 * NewFileBeside, which LevelImage::save commits at once.
 */
#include "terrain_files/level_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/large_blocks.h"
#include "core/parallel.h"
#include "terrain_files/level_files.h"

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

// A 10-byte file counts as 3 entries, but entry 2 needs bytes 8 to 11, so it throws here instead
// of yielding a partial offset.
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
    // The message is taken before close, which may overwrite errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    throw FileError("seek", path.string(), why);
  }
  // mmap refuses a length of zero, so an empty file keeps a null map_ and data_ with size_ 0.
  if (size > 0) {
    const int protection = l.writable_ ? PROT_READ | PROT_WRITE : PROT_READ;
    // MAP_PRIVATE permits PROT_WRITE on a descriptor opened read-only, because changed pages never
    // reach the file. The mapping also outlives the descriptor closed below.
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
  // Must run before size_ is replaced, since munmap needs the length of the old mapping.
  unmap();
  path_ = std::move(o.path_);
  grown_ = std::move(o.grown_);
  map_ = std::exchange(o.map_, nullptr);
  // A moved vector keeps its buffer, so data_ can be derived again from whichever storage is in
  // use.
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
  // Checking the last field covers them all, as the positions never descend.
  if (first + stride * uint64_t(count - 1) + width <= size) return data_ + first;
  // The first field that the file does not hold is where a field read fails.
  const uint64_t k = first + width > size ? 0 : (size - first - width) / stride + 1;
  fail("read", seg, first + stride * k);
}

uint8_t* LevelImage::write(const SegmentRef& seg, uint64_t pos, uint64_t width) {
  if (!writable_) throw std::logic_error("level image of " + path_.string() + " was loaded for reading");
  // A position equal to size_ is allowed and appends.
  if (pos > size_) fail("write", seg, pos);
  if (pos + width > size_) {
    if (map_) {
      // The content is copied out while the mapping still exists. Later growth finds map_ null and
      // only resizes the buffer, which may move, so data_ is set again.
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

void LevelImage::save() const { saveBeside().commit(); }

NewFileBeside LevelImage::saveBeside() const {
  if (!changed_) return {};
  NewFileBeside file(path_);
  file.writeAt(0, std::span<const uint8_t>(data_, size_));
  return file;
}

LevelSource LevelSource::Open(const fs::path& path) {
  LevelSource l;
  l.path_ = path;
  l.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (l.fd_ < 0) throw FileError("open", path.string(), std::strerror(errno));
  struct stat st {};
  // Throwing here does not leak the descriptor: l already owns it and its destructor closes it.
  if (::fstat(l.fd_, &st) != 0) throw FileError("seek", path.string(), std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw FileError("read", path.string(), "it is not an ordinary file");
  l.size_ = uint64_t(st.st_size);
  return l;
}

LevelSource::~LevelSource() {
  if (fd_ >= 0) ::close(fd_);
}

// pread takes its own position and leaves the file offset alone, so several workers can share one
// descriptor. A short read continues where it stopped.
void LevelSource::readAt(uint64_t pos, std::span<uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(pos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("read", path_.string(), std::strerror(errno));
    if (n == 0)
      throw FileError("read", path_.string(),
                      "the file ends at " + Num(pos + done) + " bytes, before " + Num(pos + out.size()));
    done += std::size_t(n);
  }
}

std::optional<SegmentGroups> SegmentGroups::Of(const OffsetTable& offsets, uint64_t entries, uint64_t levelSize) {
  // An entry index must fit the low 32 bits of a key. The second test rejects a partial last
  // entry, so at() cannot throw below.
  if (entries > UINT32_MAX || entries * 4 > offsets.byteSize()) return std::nullopt;
  // Offset in the high half, entry in the low: sorting gives the stored
  // segments in file order and their entries in entry order.
  std::vector<uint64_t> keys(entries);
  for (uint64_t i = 0; i < entries; ++i) keys[i] = uint64_t(offsets.at(i)) << 32 | i;
  std::sort(keys.begin(), keys.end());
  SegmentGroups g;
  g.entries_.reserve(entries);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const uint64_t offset = keys[k] >> 32;
    // A repeated offset joins the current group, whose bounds were checked when it was opened.
    if (k == 0 || offset != g.offsets_.back()) {
      if (offset + kSegmentBytes > levelSize) return std::nullopt;
      if (k > 0 && offset < g.offsets_.back() + kSegmentBytes) return std::nullopt;  // overlapping segments
      g.offsets_.push_back(offset);
      g.first_.push_back(uint32_t(k));
    }
    g.entries_.push_back(uint32_t(keys[k]));
  }
  // The closing bound lets entries(g) read first_[g + 1] for the last group too.
  g.first_.push_back(uint32_t(keys.size()));
  return g;
}

namespace {

// Where the pieces of a pass over a level file of `size` bytes begin, about
// `pieceBytes` apart and never inside a stored segment; the last element is
// `size`.
std::vector<uint64_t> PieceBounds(const SegmentGroups& groups, uint64_t size, uint64_t pieceBytes) {
  std::vector<uint64_t> bounds{0};
  uint64_t freeFrom = 0;  // the end of the last segment passed
  // Cuts only in the gap between the last segment passed and `limit`. With pieceBytes 1000 and a
  // segment at 900, the first cut is the larger of 1000 and 900 + kSegmentBytes. A piece can thus
  // exceed pieceBytes, by at most one segment.
  auto cutBefore = [&](uint64_t limit) {
    while (limit - bounds.back() > pieceBytes) bounds.push_back(std::max(bounds.back() + pieceBytes, freeFrom));
  };
  for (std::size_t g = 0; g < groups.count(); ++g) {
    cutBefore(groups.offset(g));
    freeFrom = groups.offset(g) + kSegmentBytes;
  }
  cutBefore(size);
  if (size > bounds.back()) bounds.push_back(size);
  return bounds;
}

}  // namespace

NewFileBeside RewriteSegments(const LevelSource& source, const SegmentGroups& groups, const SegmentRewrite& rewrite,
                              int threads, uint64_t pieceBytes) {
  // A piece size of 0 would leave the cutting loop stuck at the same bound, hence the minimum of
  // 1. An empty file gives the single bound 0 and no pieces.
  const std::vector<uint64_t> bounds = PieceBounds(groups, source.size(), std::max<uint64_t>(pieceBytes, 1));
  const std::size_t pieces = bounds.size() - 1;
  std::vector<std::size_t> firstGroup(bounds.size());  // the first group at or after each bound
  // Bounds and group offsets both ascend, so g never steps back. Piece p owns the groups from
  // firstGroup[p] up to firstGroup[p + 1].
  for (std::size_t p = 0, g = 0; p < bounds.size(); ++p) {
    while (g < groups.count() && groups.offset(g) < bounds[p]) ++g;
    firstGroup[p] = g;
  }
  NewFileBeside file(source.path());
  file.reserve(source.size());
  std::atomic<std::size_t> next{0};
  threads = WorkerThreads(threads, (long long)pieces);
  uint64_t largest = 0;
  for (std::size_t p = 0; p < pieces; ++p) largest = std::max(largest, bounds[p + 1] - bounds[p]);
  // One worker per thread, each with a buffer of its own in one block,
  // taking the next piece.
  const LargeBlock buffers(std::size_t(largest) * threads);
  ForEachTask(threads, threads, [&](long long k) {
    uint8_t* buffer = buffers.data() + std::size_t(largest) * k;
    // fetch_add hands out each index once, so no two workers write the same range of the new file.
    for (std::size_t p; (p = next.fetch_add(1)) < pieces;) {
      try {
        const std::span<uint8_t> piece(buffer, bounds[p + 1] - bounds[p]);
        source.readAt(bounds[p], piece);
        for (std::size_t g = firstGroup[p]; g < firstGroup[p + 1]; ++g)
          rewrite(buffer + (groups.offset(g) - bounds[p]), groups.entries(g));
        file.writeAt(bounds[p], piece);
      } catch (...) {
        next = pieces;  // the other workers stop too
        throw;
      }
    }
  });
  return file;
}

}  // namespace tessaret
