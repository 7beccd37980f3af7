#include "srtm/tile_placement.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "srtm/binary_reader.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

AreaBox ToAreaBox(const LetterBox& box) {
  const int l = box.left.degrees(), r = box.right.degrees();
  const int u = box.upper.degrees(), d = box.lower.degrees();
  return AreaBox{std::min(l, r), std::max(l, r), std::max(u, d), std::min(u, d)};
}

std::string FlatTilePath(const Paths& paths, int lon, int lat) { return paths.SRTMPath + HgtFileName(lon, lat); }
std::string LayeredTilePath(const Paths& paths, int lon, int lat) {
  return paths.SRTMPath + HgtTileName(lon, lat);
}

bool AnnounceTile(const Paths& paths, const std::string& windowsPath, Feedback& fb) {
  const auto slash = windowsPath.find_last_of("\\/");
  fb.log("Processing file: " + (slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1)));
  std::error_code ec;
  if (std::filesystem::is_regular_file(paths.native(windowsPath), ec)) return true;
  fb.log(paths.shown(windowsPath) + " does not exist! Filling with 0.");
  return false;
}

void PlaceTileRows(const std::filesystem::path& file, TSrtmGrid& grid, int x0, int y0,
                   int rows, int columns) {
  BinaryReader in(file);
  std::vector<uint8_t> row(kHgtRowBytes);
  for (int r = 0; r < rows; ++r) {
    if (in.readSome(row) < row.size()) break;
    for (int c = 0; c < columns; ++c) grid[x0 + c][y0 + r] = GetBigI16(&row[2 * c]);
  }
}

void PlaceAreaTiles(TSrtmGrid& grid, const AreaBox& area, const Paths& paths, Feedback& fb) {
  const int w = area.widthTiles(), h = area.heightTiles();
  for (int j = 0; j < h; ++j)
    for (int k = 0; k < w; ++k) {
      const std::string path = FlatTilePath(paths, area.west + k, area.south + j);
      if (!AnnounceTile(paths, path, fb)) continue;
      PlaceTileRows(paths.native(path), grid, 1200 * k, 1200 * (h - 1 - j), kHgtSize, kHgtSize);
    }
}

}  // namespace tessaret
