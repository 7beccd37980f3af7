// The tiles below a folder, in any layout: every file named as a tile
// ("N37E126.hgt", any case) in the folder and the folders below it, links
// followed, known by its south-west corner.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tessaret {

using TileCorner = std::pair<int, int>;  // lon, lat of the south-west corner

class TileIndex {
 public:
  // Folders reached twice through links are read once.
  static TileIndex Of(const std::filesystem::path& folder);
  // The file of the tile, nullopt when there is none. Only the tiles asked
  // for are checked: UsageError naming both files when two files name the
  // tile, FileError naming the file, its size and the sizes accepted when
  // it is neither an SRTM-3 nor an SRTM-1 tile.
  std::optional<std::filesystem::path> find(const TileCorner& corner) const;

 private:
  std::map<TileCorner, std::vector<std::filesystem::path>> files_;
};

}  // namespace tessaret
