// Sequential reads of a binary file in blocks, with the file position at
// hand for progress. Used by the tile and raster readers that stream a file
// row by row instead of holding it whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace tessaret {

class BinaryReader {
 public:
  // FileError("open") when the file cannot be opened.
  explicit BinaryReader(const std::filesystem::path& path);
  ~BinaryReader();
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;

  uint64_t size() const { return size_; }
  uint64_t position() const { return position_; }
  const std::filesystem::path& path() const { return path_; }

  // Reads up to buffer.size() bytes; returns how many were read (fewer only
  // at the end of the file). FileError("read") on a failing device.
  std::size_t readSome(std::span<uint8_t> buffer);
  // Reads exactly buffer.size() bytes or raises FileError("read").
  void readExactly(std::span<uint8_t> buffer);

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

// Big-endian signed 16-bit sample, the byte order of SRTM tiles.
inline int16_t GetBigI16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
inline void PutBigI16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  p[1] = static_cast<uint8_t>(v);
}

}  // namespace tessaret
