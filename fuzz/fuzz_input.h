// Helpers shared by the fuzz targets: the input split into parts, files of
// fuzz bytes in a folder of this process, and the failures a reader may
// raise on bad input. Any other exception escapes and ends the run as a
// crash, as do sanitizer findings and allocations past libFuzzer's limit.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/errors.h"

namespace tessaret::fuzz {

// Reads the fuzz input front to back.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return uint16_t(byte() | byte() << 8); }
  // The next `n` bytes, or what is left.
  std::vector<uint8_t> take(std::size_t n) {
    n = std::min(n, size_ - pos_);
    std::vector<uint8_t> part(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return part;
  }
  // A part whose length is the next 16-bit value.
  std::vector<uint8_t> part() { return take(u16()); }
  std::vector<uint8_t> rest() { return take(size_ - pos_); }

 private:
  const uint8_t* data_;
  std::size_t size_, pos_ = 0;
};

// A folder of this process for the files of one input, emptied per call.
inline std::filesystem::path FreshFolder() {
  const auto dir = std::filesystem::temp_directory_path() / ("tessaret-fuzz-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `read`; the clear refusals of bad input count as a handled input.
template <class Read>
void Expect(Read read) {
  try {
    read();
  } catch (const FileError&) {
  } catch (const UsageError&) {
  } catch (const ConversionError&) {
  } catch (const SilentAbort&) {
  }
}

}  // namespace tessaret::fuzz
