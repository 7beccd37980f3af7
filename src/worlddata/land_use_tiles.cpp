/*
 * Cuts a world land-use image of one byte per sample into one-degree tiles, and reads, shows and
 * prepares such data. Tiles can be cut from a grid already in memory or straight from the image
 * file; both ways fill a band one tile high and share the code that slices it. The band is
 * row-major like the files, whereas the grids are addressed column first. A separate conversion
 * turns two-byte rasters into the one-byte form, replacing values outside 0 to 100 by 0.
 */
#include "worlddata/land_use_tiles.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "srtm/binary_reader.h"
#include "srtm/srtm3_file.h"
#include "worlddata/coarse_grid_files.h"
#include "worlddata/tile_commits.h"

namespace tessaret {

namespace {

constexpr int kTwoByteBlock = 86400;
// Must stay half of the two-byte block, as each pair of input bytes yields one output byte.
constexpr int kOneByteBlock = 43200;

void CheckImageSize(const std::filesystem::path& path, uint64_t size, const LandUseLayout& layout) {
  // Only a file that is too short is refused; bytes after the image are left unread.
  if (size < layout.bytes())
    throw FileError("read", path.string(),
                    "the file is " + std::to_string(size) + " bytes long, which is shorter than a land-use image of " +
                        std::to_string(layout.rows()) + " rows of " + std::to_string(layout.columns()) + " bytes (" +
                        std::to_string(layout.bytes()) + " bytes); it may be cut short");
}

// Writes the tiles of one row of tiles from `band` (tileSize rows of the
// image, row-major), a bounded number in flight so that flushes overlap.
void WriteTileRow(const std::vector<uint8_t>& band, int t, const std::filesystem::path& folder,
                  const LandUseLayout& layout, TileCommits& commits, Feedback& fb) {
  const int n = layout.tileSize;
  // One buffer serves the whole row of tiles, because each pass of the loop overwrites it
  // completely.
  std::vector<uint8_t> tile(std::size_t(n) * n);
  for (int u = 0; u < layout.tilesX; ++u) {
    const std::string name = LandUseTileName(t, u);
    fb.log("filename: " + name);
    // Row r of tile u starts at r * columns + u * n in the band. With 43200 columns and n = 120,
    // row 1 of tile 2 starts at 43200 + 240 = 43440.
    for (int r = 0; r < n; ++r)
      std::copy_n(band.begin() + std::ptrdiff_t(std::size_t(r) * layout.columns() + std::size_t(u) * n), n,
                  tile.begin() + std::ptrdiff_t(std::size_t(r) * n));
    NewFileBeside file(folder / name);
    file.writeAt(0, tile);
    commits.add(std::move(file));
  }
}

}  // namespace

// Turns the tile indices, counted from the north-west, into a south-west corner: t = 0, u = 0
// gives "N89W180.fdd", t = 89 gives latitude 0 and t = 90 gives "S01".
std::string LandUseTileName(int t, int u) { return CoarseTileName(-180 + u, 89 - t, ".fdd"); }

TNormalGrid ReadLandUseImage(const std::filesystem::path& path, MeshState& mesh, Feedback& fb,
                             const LandUseLayout& layout) {
  BinaryReader in(path);
  CheckImageSize(path, in.size(), layout);
  // Fixed limits instead of a search through the samples. They are set before reading, whereas the
  // grid size below changes only once all rows are in.
  mesh.HighestElevation = 100;
  mesh.LowestElevation = 0;
  TNormalGrid grid(layout.columns(), layout.rows(), 0);
  fb.stage(static_cast<int64_t>(in.size()));
  fb.log("sizeof(buffer) " + std::to_string(layout.columns()));
  std::vector<uint8_t> row(static_cast<std::size_t>(layout.columns()));
  for (int r = 0; r < layout.rows(); ++r) {
    in.readExactly(row);
    for (int k = 0; k < layout.columns(); ++k) grid[k][r] = row[k];
    fb.stagePosition(static_cast<int64_t>(in.position()));
  }
  mesh.GridWidth = layout.columns();
  mesh.GridHeight = layout.rows();
  return grid;
}

void CutLandUseTiles(const TNormalGrid& grid, const std::filesystem::path& folder, Feedback& fb,
                     const LandUseLayout& layout) {
  // A larger grid is accepted, and its cells beyond the layout are ignored.
  if (grid.width() < layout.columns() || grid.height() < layout.rows())
    throw UsageError("the byte grid of " + std::to_string(grid.width()) + " x " + std::to_string(grid.height()) +
                     " cells holds no land-use image; open one first");
  TileCommits commits;
  std::vector<uint8_t> band(std::size_t(layout.tileSize) * layout.columns());
  fb.overall(layout.tilesY);
  for (int t = 0; t < layout.tilesY; ++t) {
    // Gathers the band from the column-first grid into row order, the form that WriteTileRow and
    // the tile files use.
    for (int r = 0; r < layout.tileSize; ++r)
      for (int c = 0; c < layout.columns(); ++c)
        band[std::size_t(r) * layout.columns() + c] = grid[c][t * layout.tileSize + r];
    WriteTileRow(band, t, folder, layout, commits, fb);
    fb.overallStep();
  }
  commits.finish();
}

void CutLandUseImageTiles(const std::filesystem::path& image, const std::filesystem::path& folder, Feedback& fb,
                          const LandUseLayout& layout) {
  BinaryReader in(image);
  CheckImageSize(image, in.size(), layout);
  TileCommits commits;
  std::vector<uint8_t> band(std::size_t(layout.tileSize) * layout.columns());
  // Measured against the layout and not the file size, because a longer file is not read to its
  // end.
  fb.stage(static_cast<int64_t>(layout.bytes()));
  for (int t = 0; t < layout.tilesY; ++t) {
    // The file is already in row order, so a band is read in one piece and memory holds one row of
    // tiles instead of the whole image.
    in.readExactly(band);
    WriteTileRow(band, t, folder, layout, commits, fb);
    fb.stagePosition(static_cast<int64_t>(in.position()));
  }
  commits.finish();
}

// A misnamed tile is reported and still read; the false result tells the caller not to rely on lon
// and lat.
bool ReadLandCoverTile(const std::filesystem::path& path, TLandCoverFile& tile, Feedback& fb) {
  const HgtTileCorner corner = ParseHgtTileName(path.filename().string());
  if (!corner.latLetterOk) fb.message(path.string() + " is not named correctly! (lat)", "");
  if (!corner.lonLetterOk) fb.message(path.string() + " is not named correctly! (lon)", "");
  BinaryReader in(path);
  constexpr int n = kCoarseTileSize;
  if (in.size() < uint64_t(n) * n)
    throw FileError("read", path.string(),
                    "the file is " + std::to_string(in.size()) + " bytes long, which is shorter than a tile of 120 x 120 bytes (14400 bytes)");
  fb.stage(static_cast<int64_t>(in.size()));
  TNormalGrid data(n, n, 0);
  std::vector<uint8_t> row(n);
  for (int r = 0; r < n; ++r) {
    in.readExactly(row);
    for (int c = 0; c < n; ++c) data[c][r] = row[c];
    fb.stagePosition(static_cast<int64_t>(in.position()));
  }
  fb.stagePosition(0);
  // Assigned after the last row was read, so a file that is too short leaves the caller's tile
  // unchanged.
  tile.width = tile.height = n;
  tile.lon = corner.lon;
  tile.lat = corner.lat;
  tile.data = std::move(data);
  return corner.latLetterOk && corner.lonLetterOk;
}

TNormalGrid ShowLandCoverTile(const TLandCoverFile& tile, MeshState& mesh) {
  mesh.HighestElevation = 255;
  mesh.LowestElevation = 0;
  mesh.GridWidth = mesh.GridHeight = tile.width;
  // One column and one row larger than the tile; these extra cells keep the fill value 0.
  TNormalGrid view(tile.width + 1, tile.height + 1, 0);
  for (int c = 0; c < tile.width; ++c) std::copy_n(tile.data[c], tile.height, view[c]);
  return view;
}

void ConvertTwoByteRaster(const std::filesystem::path& input, const std::filesystem::path& output, Feedback& fb) {
  BinaryReader in(input);
  NewFileBeside out(output);
  fb.stage(static_cast<int64_t>(in.size()));
  std::vector<uint8_t> block(kTwoByteBlock), bytes(kOneByteBlock);
  uint64_t at = 0;
  for (std::size_t got; (got = in.readSome(block)) > 0;) {
    // Clears what the previous block left, since a short last block still writes all 43200 bytes.
    // If 1000 bytes are read, 500 samples are followed by 42700 zeros.
    std::fill(bytes.begin(), bytes.end(), 0);
    // Testing k + 1 leaves out a single odd byte at the end, which is no complete sample.
    for (std::size_t k = 0; k + 1 < got; k += 2) {
      const int16_t v = GetI16(&block[k]);
      // The range test runs on the 16-bit value, before narrowing: 100 stays 100, while 101 and -1
      // become 0. Narrowing first would turn 256 + 5 into a plausible 5.
      bytes[k / 2] = v > 100 || v < 0 ? 0 : uint8_t(v);
    }
    out.writeAt(at, bytes);
    at += bytes.size();
    fb.stagePosition(static_cast<int64_t>(in.position()));
  }
  // Reached only when the whole input has been converted, so an exception on the way skips the
  // commit.
  out.commit();
}

}  // namespace tessaret
