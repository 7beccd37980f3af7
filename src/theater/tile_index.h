// The tiles below a folder, in any layout: every file named as a tile
// ("N37E126.hgt", any case) in the folder and the folders below it, links
// followed, known by its south-west corner.
#pragma once

#include <filesystem>
#include <map>
#include <utility>

namespace tessaret {

using TileCorner = std::pair<int, int>;  // lon, lat of the south-west corner

// UsageError naming both files when two files name the same tile, and
// naming the file, its size and the sizes accepted when a tile is neither
// SRTM-3 nor SRTM-1. Folders reached twice through links are read once.
std::map<TileCorner, std::filesystem::path> IndexTiles(const std::filesystem::path& folder);

}  // namespace tessaret
