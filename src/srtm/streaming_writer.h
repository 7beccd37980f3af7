// A large output file written piece by piece beside its final name and moved
// into place only when complete, so that an interrupted run never leaves a
// half-written file where a good one was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace tessaret {

class StreamingWriter {
 public:
  // FileError("create") when the file beside `path` cannot be made.
  explicit StreamingWriter(const std::filesystem::path& path);
  ~StreamingWriter();  // without commit(): the partial file is removed
  StreamingWriter(const StreamingWriter&) = delete;
  StreamingWriter& operator=(const StreamingWriter&) = delete;

  void write(std::span<const uint8_t> bytes);  // FileError("write")
  uint64_t written() const { return written_; }
  // Flushes and renames into place; FileError on failure.
  void commit();

 private:
  std::filesystem::path path_, temp_;
  std::FILE* file_ = nullptr;
  uint64_t written_ = 0;
};

}  // namespace tessaret
