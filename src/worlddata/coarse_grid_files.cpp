/*
 * Reads 30 arc-second elevation grids into column-first records, shows them in the viewer and
 * writes them out as one-degree tiles. A grid kind selects its size and byte order from one table,
 * so the same reader serves the world grids and the small tiles. Samples lie row by row in the
 * files but are addressed as data[column][row] in memory, and each loop here makes that swap.
 * Showing a world grid also changes the record itself, so its order relative to cutting matters.
 */
#include "worlddata/coarse_grid_files.h"

#include "worlddata/tile_commits.h"

#include <array>

#include "core/errors.h"
#include "core/file_io.h"
#include "srtm/binary_reader.h"

namespace tessaret {

namespace {

// Indexed by the value of CoarseGrid, so the rows must stay in the order of the enumerators.
constexpr std::array<CoarseGridShape, 4> kShapes{{{"GLOBE grid", 10800, 4800, false},
                                                   {"GLOBE tile", 120, 120, false},
                                                   {"SRTM30 grid", 7200, 3600, true},
                                                   {"SRTM30 tile", 120, 120, false}}};

bool Big(CoarseGrid g) { return g == CoarseGrid::BigGlobe || g == CoarseGrid::BigSrtm30; }

// Drops the sign, which the caller expresses as a letter: -7 with 3 digits gives "007". Longer
// numbers are not cut.
std::string Padded(int v, int digits) {
  std::string s = std::to_string(v < 0 ? -v : v);
  return std::string(s.size() < std::size_t(digits) ? digits - s.size() : 0, '0') + s;
}

}  // namespace

const CoarseGridShape& ShapeOf(CoarseGrid grid) { return kShapes[static_cast<int>(grid)]; }

bool ReadCoarseGrid(CoarseGrid grid, const std::filesystem::path& path, TSrtm3File& record, Feedback& fb) {
  const CoarseGridShape& shape = ShapeOf(grid);
  bool named = true;
  HgtTileCorner corner;
  // Only this kind takes its corner from the file name; for the others lon and lat of the record
  // stay untouched.
  if (grid == CoarseGrid::SmallSrtm30) {
    const std::string name = path.filename().string();
    corner = ParseHgtTileName(name);
    if (!corner.latLetterOk) fb.message(name + " is not named correctly! (lat)", "");
    if (!corner.lonLetterOk) fb.message(name + " is not named correctly! (lon)", "");
    named = corner.latLetterOk && corner.lonLetterOk;
  }
  BinaryReader in(path);
  // Computed in 64 bits: the GLOBE grid needs 2 * 10800 * 4800 = 103680000 bytes, a small tile
  // 28800.
  const uint64_t rowBytes = 2 * uint64_t(shape.width), need = rowBytes * uint64_t(shape.height);
  if (in.size() < need)
    throw FileError("read", path.string(),
                    "the file is " + std::to_string(in.size()) + " bytes long, which is shorter than a " + shape.name +
                        " of " + std::to_string(shape.width) + " x " + std::to_string(shape.height) + " samples (" +
                        std::to_string(need) + " bytes); it may be cut short");
  fb.stage(static_cast<int64_t>(in.size()));
  TSrtmGrid data(shape.width, shape.height, kVoid);
  std::vector<uint8_t> row(rowBytes);
  for (int r = 0; r < shape.height; ++r) {
    in.readExactly(row);
    for (int c = 0; c < shape.width; ++c)
      data[c][r] = shape.bigEndian ? GetBigI16(&row[2 * std::size_t(c)]) : GetI16(&row[2 * std::size_t(c)]);
    fb.stagePosition(static_cast<int64_t>(in.position()));
  }
  // The record is filled only after the last row was read, so a failed read leaves it unchanged.
  record.width = shape.width;
  record.height = shape.height;
  record.data = std::move(data);
  if (grid == CoarseGrid::SmallSrtm30) {
    record.lon = corner.lon;
    record.lat = corner.lat;
  }
  return named;
}

void ShowCoarseGrid(CoarseGrid grid, TSrtm3File& record, MeshState& mesh, Feedback& fb) {
  mesh.GridWidth = record.width;
  mesh.GridHeight = record.height;
  // The maximum never shows less than 10. The minimum is searched for the large GLOBE grid only,
  // starting at 100; for other kinds it stays 0.
  int16_t highest = 10, lowest = grid == CoarseGrid::BigGlobe ? 100 : 0;
  for (int c = 0; c < record.width; ++c)
    for (int r = 0; r < record.height; ++r) {
      // A reference, so the clamping below writes into the caller's record and not just into the
      // viewer's copy.
      int16_t& v = record.data[c][r];
      if (grid == CoarseGrid::BigGlobe) lowest = std::min(lowest, v);
      if (v > highest) highest = v;
      // Once the maximum has passed 15000 every further sample logs the line.
      if (uint16_t(highest) > 15000)
        fb.log(std::to_string(highest) + " > 15000 at " + std::to_string(c) + " | " + std::to_string(r));
      // Comes after the statistics, so the GLOBE minimum can still be negative although the stored
      // samples no longer are.
      if (Big(grid) && v < 0) v = 0;
    }
  mesh.HighestElevation = highest;
  mesh.LowestElevation = lowest;
  fb.log("highestElevation: " + std::to_string(highest) + " lowestElevation: " + std::to_string(lowest));
  mesh.grid.resize(record.width + 1, record.height + 1, 0);
  // The record's columns are contiguous, so one copy moves a whole column; the extra column and
  // row receive no samples.
  for (int c = 0; c < record.width; ++c)
    std::copy(record.data[c], record.data[c] + record.height, mesh.grid[c]);
  fb.stagePosition(0);
}

void WriteSmallSrtm30File(const std::filesystem::path& path, const TSmallSrtm30File& tile, Feedback& fb) {
  fb.log("Saving file..." + path.string());
  // The sizes are separate fields from the data, so they are checked before the loops index by
  // them. Data larger than the stated size is accepted.
  if (tile.data.width() < tile.width || tile.data.height() < tile.height || tile.width < 0 || tile.height < 0)
    throw UsageError("the tile of " + std::to_string(tile.width) + " x " + std::to_string(tile.height) +
                     " samples does not fit its data");
  fb.stage(tile.height);
  ByteWriter w;
  for (int r = 0; r < tile.height; ++r) {
    for (int c = 0; c < tile.width; ++c) w.i16(tile.data[c][r]);
    fb.stagePosition(r + 1);
  }
  WriteFileAtomic(path, w.bytes());
}

// Zero counts as north and east: lon 0, lat 0 gives "N00E000", and lon -5, lat -61 gives
// "S61W005".
std::string CoarseTileName(int lon, int lat, const std::string& extension) {
  const int alat = lat < 0 ? -lat : lat, alon = lon < 0 ? -lon : lon;
  std::string name(1, lat < 0 ? 'S' : 'N');
  name += Padded(alat, 2);
  name += lon < 0 ? 'W' : 'E';
  name += Padded(alon, 3);
  return name + extension;
}

void CutSrtm30Tiles(const TBigSrtm30File& big, const std::filesystem::path& folder, Feedback& fb) {
  const int lon0 = big.lon, lat0 = big.lat;
  fb.overall(30 * 60);
  TileCommits commits;  // each tile's flush overlaps the cutting of the next
  // Tiles are named by their south-west corner while the grid starts at its north edge, so the
  // first latitude is lat0 - 1.
  for (int lat = lat0 - 1; lat >= lat0 - 30; --lat)
    for (int lon = lon0; lon <= lon0 + 59; ++lon) {
      const std::string name = CoarseTileName(lon, lat, ".s30");
      fb.log("filename: " + name);
      // With lat0 = -60, lat -61 starts at row 0 and lat -90 at row 30 * 120 - 120 = 3480. The
      // last longitude starts at column 59 * 120 = 7080.
      const int row0 = (lat0 - lat) * 120 - 120, col0 = (lon - lon0) * 120;
      ByteWriter w;
      for (int r = row0; r < row0 + 120; ++r)
        for (int c = col0; c < col0 + 120; ++c) w.i16(big.data.at(c, r));
      NewFileBeside file(folder / name);
      file.writeAt(0, w.bytes());
      commits.add(std::move(file));
      fb.overallStep();
    }
  commits.finish();
}

}  // namespace tessaret
