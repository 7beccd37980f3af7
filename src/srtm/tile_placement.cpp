/*
 * Turns a lettered box into signed degrees, lists its tile paths, finds the files in either folder
 * layout and copies their samples into one grid. A TileSearch is built first, because its
 * constructor throws unless at least one tile exists; PlaceAreaTiles then announces each tile
 * through it, which logs and counts the missing ones, and logSummary reports the count at the end.
 * TileSearch keeps a reference to the Paths it was given, so that object must outlive it.
 */
#include "srtm/tile_placement.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "core/errors.h"
#include "core/numbers.h"
#include "platform/ascii_case.h"
#include "platform/drive_map.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

namespace {

// A bound of the older form that names a tile: longitudes E000 .. E179 and
// W001 .. W180, latitudes N00 .. N89 and S01 .. S90 (tiles are named by
// their south-west corner, so there is no tile E180 or N90).
void CheckTileBound(const LetterBound& b, int westOrSouthLimit, int eastOrNorthLimit, const char* what,
                    const char* range) {
  // The signed value is compared, so W180 becomes -180 and passes, while E180 becomes 180, exceeds
  // 179 and throws.
  const int d = b.degrees();
  if (d < westOrSouthLimit || d > eastOrNorthLimit)
    throw UsageError("the " + std::string(what) + " bound " + std::string(1, b.letter) + IntToStr(b.value) +
                     " names no tile of the globe: tiles are named by their south-west corner, " + range +
                     "; nothing was read");
}

// Pads with zeros up to `digits`: E and 5 with three digits give "E005". A longer number is kept
// whole.
std::string BoundText(const LetterBound& b, int digits) {
  std::string v = IntToStr(b.value);
  if (static_cast<int>(v.size()) < digits) v.insert(0, digits - v.size(), '0');
  return std::string(1, b.letter) + v;
}

std::string FileNameOf(const std::string& windowsPath) {
  const auto slash = windowsPath.find_last_of("\\/");
  return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

// The tiles looked for, as the user would write them below the SRTM folder;
// a long list is cut to its first and last names.
std::string TileList(const Paths& paths, const std::vector<std::string>& tilePaths) {
  std::vector<std::string> names;
  for (const std::string& p : tilePaths)
    names.push_back(p.rfind(paths.SRTMPath, 0) == 0 ? p.substr(paths.SRTMPath.size()) : p);
  constexpr std::size_t kListed = 8;
  std::string s;
  if (names.size() <= kListed) {
    for (std::size_t k = 0; k < names.size(); ++k) s += (k ? ", " : "") + names[k];
    return s;
  }
  // With nine names, the first six and the last two are shown and only the seventh is dropped.
  for (std::size_t k = 0; k < kListed - 2; ++k) s += names[k] + ", ";
  return s + "... " + names[names.size() - 2] + ", " + names.back();
}

}  // namespace

AreaBox ToAreaBox(const LetterBox& box) {
  CheckTileBound(box.left, -180, 179, "west", "from W180 to E179");
  CheckTileBound(box.right, -180, 179, "east", "from W180 to E179");
  CheckTileBound(box.upper, -90, 89, "north", "from S90 to N89");
  CheckTileBound(box.lower, -90, 89, "south", "from S90 to N89");
  const int l = box.left.degrees(), r = box.right.degrees();
  // From an eastern left bound to a western right bound the box runs either
  // across 0 degrees (the bounds given in reverse, as the older operations
  // take them) or across 180 degrees; the shorter way is the one meant.
  if (box.left.letter == 'E' && box.right.letter == 'W' && box.left.value + box.right.value > 180)
    throw UsageError("the box from " + BoundText(box.left, 3) + " to " + BoundText(box.right, 3) +
                     " runs across the 180 degree meridian; tiles on both sides of it cannot be put into one "
                     "grid: make one box on each side of it; nothing was read");
  const int u = box.upper.degrees(), d = box.lower.degrees();
  // Sorting the signed bounds lets either one come first: W100 and W129 give west -129 and east
  // -100. E010 to W005 adds up to 15, passes the test above and becomes -5 .. 10, whereas E170 to
  // W170 adds up to 340 and is refused.
  return AreaBox{std::min(l, r), std::max(l, r), std::max(u, d), std::min(u, d)};
}

std::string FlatTilePath(const Paths& paths, int lon, int lat) { return paths.SRTMPath + HgtFileName(lon, lat); }
std::string LayeredTilePath(const Paths& paths, int lon, int lat) {
  return paths.SRTMPath + HgtTileName(lon, lat);
}

namespace {

std::optional<std::filesystem::path> ExistingFile(const Paths& paths, const std::string& windowsPath) {
  // The program's resolver matches case already; a plain one does not.
  const std::filesystem::path native = MatchCase(paths.native(windowsPath));
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(native, ec)) return native;
  return std::nullopt;
}

// The same tile in the other layout: "DIR\N41\N41E000.hgt" for
// "DIR\N41E000.hgt" and back; empty for a name that is no tile name.
std::string OtherLayout(const std::string& windowsPath) {
  const std::string name = FileNameOf(windowsPath);
  // "N41E000" alone has seven characters, so a shorter name, or one that starts with another
  // letter, has no second layout.
  if (name.size() < 8 || !std::strchr("NSns", name[0])) return {};
  const std::string dir = windowsPath.substr(0, windowsPath.size() - name.size());
  const std::string lat = name.substr(0, 3);
  if (dir.size() > lat.size() && (dir.back() == '\\' || dir.back() == '/')) {
    const std::string last = dir.substr(dir.size() - lat.size() - 1, lat.size());
    // The character before the folder name shows whether it is a whole path component. For
    // "DIR\N41\" it is the backslash, so the folder is dropped and "DIR\" + name results; for
    // "DIR\XN41\" it is 'X', so an N41 folder is added instead. A path that begins with "N41\" has
    // nothing before it and counts as whole.
    const char before = dir.size() > lat.size() + 1 ? dir[dir.size() - lat.size() - 2] : '\\';
    if (EqualsNoCase(last, lat) && (before == '\\' || before == '/'))
      return dir.substr(0, dir.size() - lat.size() - 1) + name;
  }
  return dir + lat + "\\" + name;
}

}  // namespace

std::optional<std::filesystem::path> FindTileFile(const Paths& paths, const std::string& windowsPath) {
  // The layout asked for wins when the tile exists in both.
  if (auto found = ExistingFile(paths, windowsPath)) return found;
  const std::string other = OtherLayout(windowsPath);
  return other.empty() ? std::nullopt : ExistingFile(paths, other);
}

// Needs west <= east and south <= north, as ToAreaBox returns them: heightTiles() takes either
// order, but the longitude loop yields nothing when west exceeds east.
std::vector<std::pair<int, int>> BoxTiles(const AreaBox& box, TileRows order) {
  std::vector<std::pair<int, int>> tiles;
  const int h = box.heightTiles();
  for (int j = 0; j < h; ++j) {
    const int lat = order == TileRows::FromNorth ? box.north - j : box.south + j;
    for (int lon = box.west; lon <= box.east; ++lon) tiles.emplace_back(lon, lat);
  }
  return tiles;
}

std::vector<std::string> FlatBoxTilePaths(const Paths& paths, const AreaBox& box, TileRows order) {
  std::vector<std::string> list;
  for (const auto& [lon, lat] : BoxTiles(box, order)) list.push_back(FlatTilePath(paths, lon, lat));
  return list;
}

TileSearch::TileSearch(const Paths& paths, std::vector<std::string> tilePaths)
    : paths_(paths), total_(tilePaths.size()) {
  // The search stops at the first tile found; the others are looked up later by announce. An empty
  // list finds nothing and so throws as well.
  for (const std::string& p : tilePaths)
    if (FindTileFile(paths, p)) return;
  if (const char letter = UnmappedDriveOf(paths, paths.SRTMPath))
    throw UsageError("the SRTM folder " + paths.SRTMPath + " lies on " + UnmappedDriveText(letter) +
                     "; nothing was made");
  throw UsageError("none of the " + IntToStr(static_cast<int64_t>(tilePaths.size())) +
                   " tiles of the area is in the SRTM folder " + paths.native(paths.SRTMPath).string() +
                   " (looked for " + TileList(paths, tilePaths) +
                   ", without regard to case); set the SRTM folder or fetch the tiles; nothing was made");
}

// Every call for an absent tile raises missing_, so each tile must be announced just once for the
// summary to be right.
std::optional<std::filesystem::path> TileSearch::announce(const std::string& tilePath, Feedback& fb) {
  fb.log("Processing file: " + FileNameOf(tilePath));
  auto found = FindTileFile(paths_, tilePath);
  if (!found) {
    fb.log(paths_.shown(tilePath) + " does not exist! Filling with 0.");
    ++missing_;
  }
  return found;
}

// The total is the length of the list given to the constructor, not the number of tiles announced.
void TileSearch::logSummary(Feedback& fb) const {
  if (missing_ == 0) return;
  fb.log(IntToStr(missing_) + " of " + IntToStr(static_cast<int64_t>(total_)) +
         " tiles were missing and filled with 0.");
}

// The grid must reach column x0 + columns - 1 and row y0 + rows - 1, as the stores are made
// without a check here. A whole tile row is read even when fewer columns are wanted.
void PlaceTileRows(const std::filesystem::path& file, TSrtmGrid& grid, int x0, int y0,
                   int rows, int columns) {
  HgtTileReader in(file);
  std::array<int16_t, kHgtSize> row;
  for (int r = 0; r < rows; ++r) {
    in.readRow(row);
    for (int c = 0; c < columns; ++c) grid[x0 + c][y0 + r] = row[c];
  }
}

void PlaceAreaTiles(TSrtmGrid& grid, const AreaBox& area, TileSearch& tiles, const Paths& paths, Feedback& fb) {
  const int w = area.widthTiles(), h = area.heightTiles();
  for (int j = 0; j < h; ++j)
    for (int k = 0; k < w; ++k) {
      const auto file = tiles.announce(FlatTilePath(paths, area.west + k, area.south + j), fb);
      // Row 0 of the grid is the northern edge, so with h = 2 the southern tile (j = 0) starts at
      // row 1200 and the northern one at row 0; both write row 1200, and the northern one stays.
      // The grid needs 1200 w + 1 columns and 1200 h + 1 rows. Nothing is stored for a missing
      // tile, so the logged filling with 0 relies on the grid holding zeros beforehand.
      if (file) PlaceTileRows(*file, grid, 1200 * k, 1200 * (h - 1 - j), kHgtSize, kHgtSize);
    }
}

}  // namespace tessaret
