/*
 * Replaces zero bytes with blanks in memory and rewrites the file only if one was found.
 */
#include "dcw/e00_clean.h"

#include "core/file_io.h"

namespace tessaret {

void CleanE00File(const std::filesystem::path& path, Feedback& fb) {
  auto bytes = ReadFileBytes(path);
  fb.overall(int64_t(bytes.size()));
  bool changed = false;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == 0) {
      bytes[k] = ' ';
      changed = true;
    }
    if ((k + 1) % 10240 == 0) fb.overallPosition(int64_t(k + 1));
  }
  // Fills the bar for sizes that are not a multiple of 10240.
  fb.overallPosition(int64_t(bytes.size()));
  if (changed) WriteFileAtomic(path, bytes);
}

}  // namespace tessaret
