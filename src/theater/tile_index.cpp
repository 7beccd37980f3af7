/*
 * Indexes the tile files of a folder tree by south-west corner. TileIndex::Of walks the tree once
 * and keeps each path whose name parses as a tile, without looking at its size. Clashes and wrong
 * sizes come up only in find, so a bad tile that nobody asks for stops nothing.
 */
#include "theater/tile_index.h"

#include <algorithm>
#include <set>

#include "core/errors.h"
#include "core/file_io.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

namespace {

namespace fs = std::filesystem;

// Links may lead into a folder already read, or around in a circle; past
// this depth a layout is taken for such a circle.
constexpr int kMaxDepth = 32;

// The length test comes first, as substr(7) throws on a name shorter than seven characters. The
// corner is stored as (lon, lat), so "N37E126.hgt" gives {126, 37}.
bool TileName(const std::string& name, TileCorner& corner) {
  if (name.size() != 11) return false;
  std::string ext = name.substr(7);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".hgt") return false;
  try {
    const HgtTileCorner c = ParseHgtTileName(name);
    if (!c.latLetterOk || !c.lonLetterOk) return false;
    corner = {c.lon, c.lat};
    return true;
  } catch (const ConversionError&) {
    return false;
  }
}

void Walk(const fs::path& dir, int depth, std::set<fs::path>& seen,
          std::map<TileCorner, std::vector<fs::path>>& tiles) {
  std::error_code ec;
  const fs::path real = fs::canonical(dir, ec);
  // A folder that cannot be resolved, such as a missing one, is passed over silently, so its index
  // is empty; a failed listing below throws instead.
  if (ec || !seen.insert(real).second || depth > kMaxDepth) return;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) throw FileError("list", dir.string(), ec.message());
  // Directory order is unspecified; sorting makes the order of files under a corner, and so the
  // error text in find, repeatable.
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    if (fs::is_directory(p, ec)) {  // follows links
      Walk(p, depth + 1, seen, tiles);
      continue;
    }
    TileCorner corner;
    if (!fs::is_regular_file(p, ec) || !TileName(p.filename().string(), corner)) continue;
    auto& files = tiles[corner];
    // One file reached through two links counts once; only distinct files make find refuse the
    // tile.
    const bool same = std::any_of(files.begin(), files.end(),
                                  [&](const fs::path& q) { return fs::canonical(q, ec) == fs::canonical(p, ec); });
    if (!same) files.push_back(p);
  }
}

}  // namespace

TileIndex TileIndex::Of(const fs::path& folder) {
  TileIndex index;
  std::set<fs::path> seen;
  Walk(folder, 0, seen, index.files_);
  return index;
}

std::optional<fs::path> TileIndex::find(const TileCorner& corner) const {
  auto it = files_.find(corner);
  if (it == files_.end()) return std::nullopt;
  const auto& files = it->second;
  if (files.size() > 1)
    throw UsageError("two files name the tile " + HgtFileName(corner.first, corner.second) + ": " +
                     files[0].string() + " and " + files[1].string() + "; keep one of them");
  HgtShapeOf(files[0], FileSizeOf(files[0]));  // refuses a file of no tile's size
  return files[0];
}

}  // namespace tessaret
