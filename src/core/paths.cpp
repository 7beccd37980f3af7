/*
 * Turns backslash paths into native ones and builds the three theater folders from F4Dir, so
 * deriveTheaterPaths has to run again whenever F4Dir changes.
 */
#include "core/paths.h"

namespace tessaret {

std::filesystem::path PathResolver::native(const std::string& windowsPath) const {
  std::string s = windowsPath;
  for (char& c : s)
    if (c == '\\') c = '/';
  return std::filesystem::path(s);
}

std::string PathResolver::windows(const std::filesystem::path& nativePath) const { return nativePath.string(); }

void Paths::deriveTheaterPaths() {
  TheaterDir = F4Dir + "\\balkans\\terrdata";
  TerrainDir = TheaterDir + "\\terrain\\";
  TextureDir = TheaterDir + "\\texture\\";
}

}  // namespace tessaret
