#include "terrain_check/theater_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "terrain_files/level_files.h"
#include "terrain_files/theater_size.h"

namespace tessaret {

namespace {


int SegmentSideOf(const std::vector<uint8_t>& offsets, const std::string& shown) {
  const uint64_t entries = offsets.size() / kOffsetEntrySize;
  const auto s = static_cast<uint64_t>(std::llround(std::sqrt(double(entries))));
  if (offsets.size() % kOffsetEntrySize != 0 || s * s != entries || s == 0 || !IsTheaterSize(int64_t(16 * s)))
    throw FileError("read", shown,
                    "it holds " + IntToStr(int64_t(offsets.size())) +
                        " bytes; an offset file of level 0 holds S x S entries of 4 bytes, with 16 x S posts a "
                        "positive multiple of 512");
  return int(s);
}

// Whether entry i is the last to name its records, so that they hold its
// values. Entries naming the same segment are ordered by offset; where
// stored segments overlap without being the same, each record's last entry
// is found one by one.
std::vector<uint8_t> LastNamers(const std::vector<uint32_t>& offsets, uint64_t records, std::vector<uint32_t>& owner) {
  std::vector<uint32_t> order(offsets.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Equal offsets end up side by side with the highest entry number at the end of the run. Offsets
  // 0, 2304, 0 sort as entries 0, 2, 1, so entries 2 and 1 are last namers and entry 0 is not.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return offsets[a] != offsets[b] ? offsets[a] < offsets[b] : a < b;
  });
  std::vector<uint8_t> last(offsets.size(), 0);
  bool overlap = false;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const bool sameNext = k + 1 < order.size() && offsets[order[k + 1]] == offsets[order[k]];
    if (!sameNext) {
      last[order[k]] = 1;
      // Distinct neighbours closer than one segment share some records. Since the offsets are
      // sorted, looking at neighbours is enough to find out whether any two overlap.
      if (k + 1 < order.size() && offsets[order[k + 1]] - offsets[order[k]] < uint32_t(kSegmentBytes)) overlap = true;
    }
  }
  if (overlap) {
    // Entries are walked in rising order, so the highest one naming a record stays in its slot.
    // The index is sound only because ReadLevel has checked that each offset starts a record and
    // leaves a whole segment before the end of the file. Without overlap, owner stays empty and
    // the per-entry flags suffice.
    owner.assign(records, UINT32_MAX);
    for (uint32_t i = 0; i < offsets.size(); ++i)
      for (int j = 0; j < kSegmentPosts; ++j) owner[offsets[i] / kPostRecordSize + j] = i;
  }
  return last;
}

// A level file read a segment at a time, so that no more of it is held in
// memory than the segments being read.
class SegmentReader {
 public:
  SegmentReader(const fs::path& path, const std::string& shown) : shown_(shown) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("open", shown, std::strerror(errno));
    file_ = HeldFile(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileError("open", shown, std::strerror(errno));
    size_ = uint64_t(st.st_size);
  }
  uint64_t size() const { return size_; }
  // The segment at `offset` (inside the file) into `out`.
  void read(uint32_t offset, uint8_t* out) const {
    std::size_t got = 0;
    while (got < std::size_t(kSegmentBytes)) {
      const ssize_t r = ::pread(file_.fd(), out + got, kSegmentBytes - got, off_t(offset) + off_t(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0)
        throw FileError("read", shown_, r < 0 ? std::strerror(errno) : "the file ended inside the segment at byte " + IntToStr(offset));
      got += std::size_t(r);
    }
  }

 private:
  std::string shown_;
  HeldFile file_;
  uint64_t size_ = 0;
};

// Reads one level; `textures` (level 2) gets each entry's texture ids at
// its position, as the Apply reads them.
void ReadLevel(LevelView& v, const Paths& paths, int n0, bool skipFlat, int threads, TTextureGrid* textures) {
  v.n = n0 >> v.level;
  v.segments = v.n / kSegmentSide;
  const std::string l = paths.TerrainDir + "THEATER.L" + IntToStr(v.level);
  const std::string o = paths.TerrainDir + "THEATER.O" + IntToStr(v.level);
  v.levelPath = paths.shown(l);
  v.offsetPath = paths.shown(o);
  const std::vector<uint8_t> offsetBytes = ReadFileBytes(paths.native(o));
  const uint64_t entries = uint64_t(v.segments) * v.segments;
  if (offsetBytes.size() != entries * kOffsetEntrySize)
    throw FileError("read", v.offsetPath,
                    "it holds " + IntToStr(int64_t(offsetBytes.size())) + " bytes, but level " + IntToStr(v.level) +
                        " of a theater of " + IntToStr(n0) + " posts has " + IntToStr(v.segments) + " x " +
                        IntToStr(v.segments) + " segments (" + IntToStr(int64_t(entries * kOffsetEntrySize)) +
                        " bytes); the theater is partly written or mixed");
  const SegmentReader level(paths.native(l), v.levelPath);
  const uint64_t levelSize = level.size();
  std::vector<uint32_t> offsets(entries);
  for (uint64_t i = 0; i < entries; ++i) {
    const uint32_t u = GetU32(&offsetBytes[kOffsetEntrySize * i]);
    if (uint64_t(u) + kSegmentBytes > levelSize)
      throw FileError("read", v.offsetPath,
                      "entry " + IntToStr(int64_t(i)) + " names a segment at byte " + IntToStr(u) +
                          ", past the end of " + v.levelPath + " (" + IntToStr(int64_t(levelSize)) + " bytes)");
    if (u % kPostRecordSize != 0)
      throw FileError("read", v.offsetPath,
                      "entry " + IntToStr(int64_t(i)) + " names byte " + IntToStr(u) + ", which is not the start of a 9-byte record");
    offsets[i] = u;
  }
  std::vector<uint32_t> owner;  // per record, only for overlapping segments
  const std::vector<uint8_t> last = LastNamers(offsets, levelSize / kPostRecordSize, owner);

  v.elevation.allocate(v.n);
  v.band.allocate(v.n);
  v.azimuth.allocate(v.n);
  v.slope.allocate(v.n);
  v.state.resize(v.n, v.segments);
  if (!owner.empty()) v.state.holdPerPost();
  if (textures) textures->resize(v.n, v.n);
  std::atomic<int64_t> shared{0}, leftAlone{0};
  // One segment column a task, so that each thread fills columns of its own.
  ForEachTask(v.segments, threads, [&](long long s) {
    std::array<uint8_t, kSegmentBytes> buffer;
    for (int w = 0; w < v.segments; ++w) {
      const uint32_t i = uint32_t(w * v.segments + s);
      level.read(offsets[i], buffer.data());
      const uint8_t* segment = buffer.data();
      const bool flat = skipFlat && IsFlatSegment(segment + kElevationField);
      // Without overlapping segments, the last entry to name a segment's
      // records owns all of them.
      bool isShared = owner.empty() && !last[i];
      // A record that a later entry names again shows that entry's values
      // whether or not the run left its flat segment alone.
      if (owner.empty()) v.state.setSegment(i, isShared ? PostState::Shared : flat ? PostState::LeftAlone : PostState::Written);
      // Down each column of the segment, so that the grids are written in
      // the order they are laid out: post row t lies at y = top - t.
      const int top = v.n - 1 - kSegmentSide * w;
      for (int o = 0; o < kSegmentSide; ++o) {
        const int x = kSegmentSide * int(s) + o;
        // Column pointers taken once: the byte stores below could otherwise
        // change any of the grids' fields as far as the compiler knows.
        int16_t* elevation = v.elevation[x] + top;
        uint8_t* band = v.band[x] + top;
        uint8_t* azimuth = v.azimuth[x] + top;
        uint8_t* slope = v.slope[x] + top;
        for (int t = 0; t < kSegmentSide; ++t) {
          const uint8_t* record = segment + kPostRecordSize * (kSegmentSide * t + o);
          elevation[-t] = GetI16(record + kElevationField);
          band[-t] = record[kBandField];
          azimuth[-t] = record[kAzimuthField];
          slope[-t] = record[kSlopeField];
        }
        if (textures) {
          uint32_t* texture = (*textures)[x] + top;
          for (int t = 0; t < kSegmentSide; ++t)
            texture[-t] = GetU32(segment + kPostRecordSize * (kSegmentSide * t + o) + kTextureField);
        }
        if (owner.empty()) continue;
        for (int t = 0; t < kSegmentSide; ++t) {
          const int j = kSegmentSide * t + o;
          const bool owned = owner[offsets[i] / kPostRecordSize + j] == i;
          isShared = isShared || !owned;
          v.state.setPost(x, top - t, !owned ? PostState::Shared : flat ? PostState::LeftAlone : PostState::Written);
        }
      }
      if (isShared) ++shared;
      if (flat) ++leftAlone;
    }
  });
  v.sharedEntries = shared;
  v.leftAloneSegments = leftAlone;
}

}  // namespace

ViewStorage::ViewStorage(std::size_t bytes) {
  if (bytes == 0) return;
  constexpr std::size_t kHugePage = std::size_t(2) << 20;
  bytes_ = bytes >= kHugePage ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
  // A huge page must start on a huge-page boundary: map one more and give
  // back the ends.
  const std::size_t mapped = bytes_ >= kHugePage ? bytes_ + kHugePage : bytes_;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(p);
  if (mapped != bytes_) {
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) / kHugePage * kHugePage);
    if (aligned > start) ::munmap(start, std::size_t(aligned - start));
    const std::size_t tail = std::size_t(start + mapped - (aligned + bytes_));
    if (tail) ::munmap(aligned + bytes_, tail);
    start = aligned;
    ::madvise(start, bytes_, MADV_HUGEPAGE);  // a hint only: without it the pages are small
  }
  data_ = start;
}

ViewStorage::~ViewStorage() {
  if (data_) ::munmap(data_, bytes_);
}

void PostStates::holdPerPost() {
  byPost_.allocate(n_);
  for (int x = 0; x < n_; ++x)
    for (int y = 0; y < n_; ++y) byPost_[x][y] = at(x, y);
}

// The largest theater read: 16384 posts a side (4096 km at 250 m), 1024 x
// 1024 segments at level 0. A larger offset file is refused before it is
// read, so that no corrupt size makes the grids of a theater no game has.
constexpr uint64_t kMaxOffsetBytes0 = uint64_t(16384 / kSegmentSide) * (16384 / kSegmentSide) * kOffsetEntrySize;

TheaterView ReadTheaterView(const Paths& paths, bool skipFlatSegments, int threads,
                            const std::function<void(TheaterView&, int)>& afterLevel) {
  TheaterView view;
  const std::string o0 = paths.TerrainDir + "THEATER.O0";
  view.n0 = kSegmentSide * SegmentSideOf(ReadFileBytes(paths.native(o0), kMaxOffsetBytes0), paths.shown(o0));
  for (int k = 0; k < kLevelCount; ++k) {
    view.levels[k].level = k;
    ReadLevel(view.levels[k], paths, view.n0, skipFlatSegments, threads, k == 2 ? &view.textures : nullptr);
    if (afterLevel) afterLevel(view, k);
  }
  return view;
}

std::string DescribePost(const TheaterView& view, int level, int x, int y) {
  const int n = view.levels[level].n, row = n - 1 - y;
  // The segment pair is given as row, then column, the opposite order to the x,y of the post.
  return LevelName(level) + " post " + IntToStr(x) + "," + IntToStr(y) + " (file row " + IntToStr(row) +
         ", column " + IntToStr(x) + ", segment " + IntToStr(row / kSegmentSide) + "," + IntToStr(x / kSegmentSide) + ")";
}

}  // namespace tessaret
