// Access to level and offset files. LevelImage holds a level file in memory
// with the access rules of field-by-field file access: a read of bytes that
// are not in the file fails, a write that runs past the end extends the
// file, a write that starts past the end fails (the level would grow by
// undefined bytes). Failures are FileErrors naming the file, the offset
// entry and the offset. SegmentGroups and RewriteSegments do a pass over
// the stored segments of a plain layout on all cores.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/feedback.h"
#include "core/file_io.h"
#include "core/grids.h"

namespace tessaret {

namespace fs = std::filesystem;

class OffsetTable {
 public:
  static OffsetTable Load(const fs::path& path);

  const fs::path& path() const { return path_; }
  uint64_t byteSize() const { return bytes_.size(); }
  // Entries that a loop "until the end of the offset file" reads; a last,
  // partial one is counted and fails in at().
  uint64_t entriesUntilEnd() const { return (bytes_.size() + 3) / 4; }
  // Entry i (the offset of a segment); FileError when the file ends first.
  uint32_t at(uint64_t i) const;
  // FileError when the file names more than `segments` entries; for a level
  // of n posts per side.
  void requireAtMost(uint64_t segments, int n) const;

 private:
  fs::path path_;
  std::vector<uint8_t> bytes_;
};

// Where an access belongs, for the error message.
struct SegmentRef {
  uint64_t entry = 0;   // offset entry index
  uint64_t offset = 0;  // the segment's first record
};

// The level file is mapped privately: reads come straight from the page
// cache; an image opened for writing has a copy of its own of every page it
// touches, and a write past the end moves the content into a buffer.
enum class LevelAccess { Read, Write };

class LevelImage {
 public:
  static LevelImage Load(const fs::path& path, LevelAccess access = LevelAccess::Read);
  LevelImage(LevelImage&&) noexcept;
  LevelImage& operator=(LevelImage&&) noexcept;
  ~LevelImage();

  const fs::path& path() const { return path_; }
  uint64_t size() const { return size_; }

  // `count` fields of `width` bytes at first, first + stride, …: all must be
  // in the file; the error names the first field that is not. Returns a
  // pointer to the first field, valid until the next write.
  const uint8_t* readFields(const SegmentRef& seg, uint64_t first, uint64_t stride, uint64_t width, int count) const;
  const uint8_t* read(const SegmentRef& seg, uint64_t pos, uint64_t width) const {
    return readFields(seg, pos, 0, width, 1);
  }
  // Bytes [pos, pos + width) for writing, extending the file when they run
  // past its end. Only for an image loaded with LevelAccess::Write.
  uint8_t* write(const SegmentRef& seg, uint64_t pos, uint64_t width);

  // Bytes [pos, pos + width) for writing when they lie wholly within the
  // file, else null; the caller then goes field by field with write() and
  // read(), which fail or grow the file exactly where field access would.
  uint8_t* writableWithin(uint64_t pos, uint64_t width) {
    if (!writable_ || pos + width > size_) return nullptr;
    changed_ = true;
    return data_ + pos;
  }

  bool changed() const { return changed_; }
  // Writes the level file back (atomically) when anything was written.
  void save() const;
  // The same up to the flush: the new file written beside the old one,
  // uncommitted; empty when nothing was written.
  NewFileBeside saveBeside() const;

 private:
  LevelImage() = default;
  [[noreturn]] void fail(const char* action, const SegmentRef& seg, uint64_t pos) const;
  void unmap();
  fs::path path_;
  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  void* map_ = nullptr;         // the private mapping, while in use
  std::vector<uint8_t> grown_;  // the content once it has grown
  bool writable_ = false;
  bool changed_ = false;
};

// A level file opened for reading whole ranges.
class LevelSource {
 public:
  static LevelSource Open(const fs::path& path);  // FileError("open"/"seek")
  LevelSource(LevelSource&& o) noexcept : path_(std::move(o.path_)), fd_(std::exchange(o.fd_, -1)), size_(o.size_) {}
  LevelSource& operator=(LevelSource&&) = delete;
  ~LevelSource();

  const fs::path& path() const { return path_; }
  uint64_t size() const { return size_; }
  // Bytes [pos, pos + out.size()); FileError("read") when the file ends first.
  void readAt(uint64_t pos, std::span<uint8_t> out) const;

 private:
  LevelSource() = default;
  fs::path path_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The stored segments named by the first entries of an offset file, grouped
// by offset, for a layout in which every segment lies wholly inside the
// level file and two stored segments either coincide (a shared segment) or
// do not overlap at all. Then the fields that a pass writes into one stored
// segment depend only on that segment and the entries naming it, whatever
// the other segments hold, so the segments can be done in any order.
class SegmentGroups {
 public:
  // Nullopt when the first `entries` entries of `offsets` (all present) do
  // not have such a layout in a level file of `levelSize` bytes.
  static std::optional<SegmentGroups> Of(const OffsetTable& offsets, uint64_t entries, uint64_t levelSize);

  std::size_t count() const { return offsets_.size(); }
  uint64_t offset(std::size_t g) const { return offsets_[g]; }  // ascending
  // The entries naming stored segment g, in entry order.
  std::span<const uint32_t> entries(std::size_t g) const {
    return std::span<const uint32_t>(entries_).subspan(first_[g], first_[g + 1] - first_[g]);
  }

 private:
  std::vector<uint64_t> offsets_;
  std::vector<uint32_t> first_;    // group g's entries are entries_[first_[g] … first_[g + 1])
  std::vector<uint32_t> entries_;
};

// Rewrites one stored segment in place (kSegmentBytes at `segment`), given
// the entries naming it in entry order.
using SegmentRewrite = std::function<void(uint8_t* segment, std::span<const uint32_t> entries)>;

// Makes the new level file beside `source` in one pass over it: every byte
// is the old file's, except that each stored segment of `groups` goes
// through `rewrite` first. The file is done in pieces of about `pieceBytes`
// (never cutting a segment) on `threads` threads (0: every core), so
// `rewrite` runs for different groups at the same time. Returns the new file
// uncommitted.
inline constexpr uint64_t kLevelPieceBytes = 1 << 20;
NewFileBeside RewriteSegments(const LevelSource& source, const SegmentGroups& groups, const SegmentRewrite& rewrite,
                              int threads = 0, uint64_t pieceBytes = kLevelPieceBytes);

// Reads the elevations of every entry of `offsets` into the file-order grid
// `fileOrder` F[r][c] and/or the grid-order grid `gridOrder` G[c][n-1-r]
// (either may be null; both n x n, made by the caller), following `highest`
// and `lowest` with unsigned 16-bit comparisons. `beforeSegment(i)` runs
// before entry i is read; the stage bar gets the offset file position after
// every segment. The caller has checked that the entries fit
// (OffsetTable::requireAtMost).
void ReadLevelElevationGrids(const LevelImage& level, const OffsetTable& offsets, int n, TSrtmGrid* fileOrder,
                             TSrtmGrid* gridOrder, int16_t& highest, int16_t& lowest, Feedback& fb,
                             const std::function<void(uint64_t)>& beforeSegment = {});
// The same into a file-order grid only.
inline void ReadElevationsInFileOrder(const LevelImage& level, const OffsetTable& offsets, int n, TSrtmGrid& f,
                                      int16_t& highest, int16_t& lowest, Feedback& fb,
                                      const std::function<void(uint64_t)>& beforeSegment = {}) {
  ReadLevelElevationGrids(level, offsets, n, &f, nullptr, highest, lowest, fb, beforeSegment);
}

}  // namespace tessaret
