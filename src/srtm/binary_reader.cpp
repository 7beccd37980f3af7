/*
 * Wraps a C file stream whose position is counted from the bytes returned, so progress needs no
 * seek; readExactly builds on readSome and turns a short read into an error.
 */
#include "srtm/binary_reader.h"

#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace tessaret {

BinaryReader::BinaryReader(const std::filesystem::path& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw FileError("open", path.string(), std::strerror(errno));
  std::error_code ec;
  size_ = std::filesystem::file_size(path, ec);
  if (ec) {
    // A throwing constructor never runs the destructor, so the stream is closed here.
    std::fclose(file_);
    throw FileError("open", path.string(), ec.message());
  }
}

BinaryReader::~BinaryReader() {
  if (file_) std::fclose(file_);
}

std::size_t BinaryReader::readSome(std::span<uint8_t> buffer) {
  const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
  if (n < buffer.size() && std::ferror(file_)) throw FileError("read", path_.string(), std::strerror(errno));
  position_ += n;
  return n;
}

void BinaryReader::readExactly(std::span<uint8_t> buffer) {
  const std::size_t n = readSome(buffer);
  // The position has already advanced: 8 bytes asked at byte 8 of a 10-byte file report an end at
  // 10, 6 short.
  if (n != buffer.size())
    throw FileError("read", path_.string(),
                    "the file ends at byte " + std::to_string(position_) + ", " +
                        std::to_string(buffer.size() - n) + " bytes short");
}

}  // namespace tessaret
