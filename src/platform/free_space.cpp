/*
 * Refuses an output file that is too big for its disk: RequireFreeSpaceFor asks FreeSpaceIn about
 * the target folder and words its error with ByteCountText.
 */
#include "platform/free_space.h"

#include <sys/statvfs.h>

#include <cstdio>

#include "core/errors.h"

namespace tessaret {

std::optional<uint64_t> FreeSpaceIn(const std::filesystem::path& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

std::string ByteCountText(uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  std::string text = std::to_string(bytes) + " bytes";
  if (bytes < 1024) return text;
  double v = static_cast<double>(bytes);
  // Starts at -1 because the first division leads to KiB: 1536 is shown as "1536 bytes (1.5 KiB)".
  int unit = -1;
  while (v >= 1024 && unit < 5) v /= 1024, ++unit;
  char shown[32];
  std::snprintf(shown, sizeof shown, v < 10 ? "%.1f" : "%.0f", v);
  return text + " (" + shown + " " + kUnits[unit] + ")";
}

void RequireFreeSpaceFor(const std::filesystem::path& file, uint64_t bytes) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const auto free = FreeSpaceIn(folder);
  // When the free space cannot be found out, the check is passed over.
  if (free && bytes > *free)
    throw UsageError(file.string() + " would take " + ByteCountText(bytes) + ", but " + folder.string() +
                     " has only " + ByteCountText(*free) + " free; nothing was written");
}

}  // namespace tessaret
