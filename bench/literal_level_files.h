// The level reader and writer done literally, one seek and one small read
// or write per field, straight on the files. Kept as the yardstick for the
// in-memory forms: the benchmarks time both, and a test checks that both
// leave the same bytes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/errors.h"
#include "core/feedback.h"
#include "core/file_io.h"
#include "core/grids.h"
#include "core/numbers.h"
#include "terrain_files/vertex_normals.h"
#include "terrain_files/level_files.h"

namespace tessaret::literal {

// Reads and rewrites level files through a thin owner of a POSIX descriptor that turns failed
// opens, seeks, reads and writes into FileError. Both level functions take a segment's start from
// the offset file, then seek to its 9-byte post records in the level file. The offset file's own
// position is their place in the work, so nothing may move it between two entries.
class RawFile {
 public:
  RawFile(const std::filesystem::path& p, int flags) : path_(p.string()), fd_(::open(p.c_str(), flags | O_CLOEXEC)) {
    if (fd_ < 0) throw FileError("open", path_, std::strerror(errno));
  }
  ~RawFile() { ::close(fd_); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  void seek(uint64_t pos) {
    if (::lseek(fd_, off_t(pos), SEEK_SET) < 0) throw FileError("seek", path_, std::strerror(errno));
  }
  void read(void* p, size_t n) {
    if (::read(fd_, p, n) != ssize_t(n)) throw FileError("read", path_, "read beyond end of file");
  }
  void write(const void* p, size_t n) {
    if (::write(fd_, p, n) != ssize_t(n)) throw FileError("write", path_, std::strerror(errno));
  }
  uint64_t position() { return uint64_t(::lseek(fd_, 0, SEEK_CUR)); }
  // Puts the position back after measuring, so the next sequential read is undisturbed.
  uint64_t size() {
    const off_t here = ::lseek(fd_, 0, SEEK_CUR), end = ::lseek(fd_, 0, SEEK_END);
    ::lseek(fd_, here, SEEK_SET);
    return uint64_t(end);
  }

 private:
  std::string path_;
  int fd_;
};

// Rewrites the level in place. Where several offset entries share a segment, each writes it in
// turn and the last one's values stay.
inline void WriteLevel(const std::filesystem::path& levelPath, const std::filesystem::path& offsetPath,
                       const TSrtmGrid& g, int n, bool skipFlatSegments, Feedback& fb) {
  RawFile level(levelPath, O_RDWR), offsets(offsetPath, O_RDWR);
  const int s = n >> 4;
  level.seek(0);
  offsets.seek(0);
  fb.stage(int64_t(offsets.size()));
  for (int w = 0; w < s; ++w)
    for (int sc = 0; sc < s; ++sc) {
      uint32_t u;
      offsets.read(&u, 4);
      int16_t first = 0;
      bool flat = true;
      for (int j = 0; j < 256; ++j) {
        int16_t v;
        // The elevation is at byte 4 of a record, so post 17 is read at u + 157; 9ull keeps the
        // sum in 64 bits.
        level.seek(u + 4 + 9ull * j);
        level.read(&v, 2);
        if (j == 0) first = v;
        // Flatness is judged by the elevations already in the file, not by the grid; a level
        // segment below zero does not count as flat.
        if (v < 0 || v != first) flat = false;
      }
      if (flat && skipFlatSegments) continue;
      for (int t = 0; t < 16; ++t)
        for (int o = 0; o < 16; ++o) {
          // File rows run against y: with n = 4096 the first row is y = 4095 and the last is y =
          // 0.
          const int x = 16 * sc + o, y = n - 1 - (16 * w + t);
          try {
            // One seek serves all four writes, which fill bytes 4 to 8 in order: elevation, band,
            // azimuth, slope.
            level.seek(u + 9ull * (16 * t + o) + 4);
            const int16_t v = g.at(x, y);
            level.write(&v, 2);
            const uint8_t band = ElevationBandCode(v);
            level.write(&band, 1);
            const PostNormal p = ComputePostNormal(g, x, y, n);
            level.write(&p.azimuth, 1);
            level.write(&p.slope, 1);
          } catch (const std::exception&) {
            // A failed post is logged and passed over; the next one seeks for itself, so it cannot
            // land in the wrong place.
            fb.log(IntToStr(x) + " | " + IntToStr(y));
          }
        }
      fb.stagePosition(int64_t(offsets.position()));
    }
}

inline TSrtmGrid ReadLevelElevations(const std::filesystem::path& levelPath,
                                     const std::filesystem::path& offsetPath, int n, Feedback& fb) {
  RawFile level(levelPath, O_RDONLY), offsets(offsetPath, O_RDONLY);
  const int s = n >> 4;
  fb.log("numRecords: " + IntToStr(int64_t(level.size() / 9)));
  uint16_t highest = 100, lowest = 100;
  const uint64_t end = offsets.size();
  fb.stage(int64_t(end));
  TSrtmGrid f(n, n);
  while (offsets.position() < end) {
    // The index must be taken before the read moves the position on. With s = 256, entry 257 is
    // segment row 1, column 1.
    const uint64_t i = offsets.position() / 4;
    uint32_t u;
    offsets.read(&u, 4);
    for (int t = 0; t < 16; ++t)
      for (int o = 0; o < 16; ++o) {
        int16_t v;
        level.seek(u + 4 + 9ull * (16 * t + o));
        level.read(&v, 2);
        // Filled by file row, then column, unlike the x, y order of WriteLevel, hence the
        // ToGridOrder at the end.
        f.at(16 * int(i / s) + t, 16 * int(i % s) + o) = v;
        if (uint16_t(v) > highest) highest = uint16_t(v);
        if (uint16_t(v) < lowest) lowest = uint16_t(v);
      }
    fb.stagePosition(int64_t(offsets.position()));
  }
  fb.log("highest: " + IntToStr(highest) + " lowest: " + IntToStr(lowest));
  return ToGridOrder(f);
}

}  // namespace tessaret::literal
