/*
 * Bytes pass through a buffered stdio stream into temp_, and a non-null file_ marks a temporary
 * that still has to be dealt with. commit() closes the stream and clears file_ on success and
 * failure alike, so the destructor removes only what was never committed.
 */
#include "srtm/streaming_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

StreamingWriter::StreamingWriter(const std::filesystem::path& path) : path_(path) {
  // Made new under a name of the installer's own, never following a link.
  const int fd = CreateFileBeside(path, 0644, temp_);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    throw FileError("create", path.string(), why);
  }
}

StreamingWriter::~StreamingWriter() {
  if (file_) {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

void StreamingWriter::write(std::span<const uint8_t> bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    throw FileError("write", path_.string(), std::strerror(errno));
  written_ += bytes.size();
}

void StreamingWriter::commit() {
  const bool flushed = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
  // Taken before fclose and remove, which may change errno; it is used only when the flush or sync
  // failed.
  const std::string why = std::strerror(errno);
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  if (!flushed) {
    std::filesystem::remove(temp_, ec);
    throw FileError("write", path_.string(), why);
  }
  // The sync comes before the rename, so the final name is not given to data that has yet to reach
  // the disk.
  std::filesystem::rename(temp_, path_, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
    throw FileError("replace", path_.string(), ec.message());
  }
}

}  // namespace tessaret
