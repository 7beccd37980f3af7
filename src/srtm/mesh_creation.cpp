/*
 * Produces a thinned mesh file from posts in plain latitude/longitude order, without projecting
 * them. Both entry points check the sizes, fill a full-resolution grid, let ThinGrid turn five
 * rows and columns into two, and save the result. Create250mMesh works in grids of its own, while
 * Open3demArea makes the full-resolution grid the current one and then shows it in the viewer.
 */
#include "srtm/mesh_creation.h"

#include <filesystem>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "srtm/binary_reader.h"
#include "srtm/projection.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_placement.h"
#include "terrain_files/mesh_files.h"

namespace tessaret {

namespace {

// The grid is stored column by column, so a row has to be gathered before ThinLines can index it
// as one line.
std::vector<int16_t> RowOf(const TSrtmGrid& g, int y, int columns) {
  std::vector<int16_t> row(columns);
  for (int x = 0; x < columns; ++x) row[x] = g[x][y];
  return row;
}

}  // namespace

void ThinGrid(ThinningForm form, const TSrtmGrid& source, int columnPairs, int rowPairs, TSrtmGrid& target,
              VoidRule rule) {
  const int used = 5 * columnPairs;
  for (int q = 0; q < rowPairs; ++q) {
    // The highest row read is 5 x rowPairs - 2, but RowOf copies the full 5 x columnPairs columns,
    // so the source must be that wide.
    const auto a = RowOf(source, 5 * q, used), b = RowOf(source, 5 * q + 2, used), c = RowOf(source, 5 * q + 3, used);
    ThinLines(form, a, b, c, columnPairs,
              [&](int x, int row, int32_t v) { target[x][2 * q + row] = static_cast<int16_t>(v); }, rule);
  }
}

void Create250mMesh(const LetterBox& box, const MeshState& mesh, const Paths& paths, Feedback& fb) {
  const AreaBox area = ToAreaBox(box);
  const int w = area.widthTiles(), h = area.heightTiles();
  fb.log("cleftBound: " + IntToStr(box.left.value));
  fb.log("crightBound: " + IntToStr(box.right.value));
  fb.log("cupperBound: " + IntToStr(box.upper.value));
  fb.log("clowerBound: " + IntToStr(box.lower.value));
  fb.log("aWidth: " + IntToStr(w));
  fb.log("aHeight: " + IntToStr(h));
  fb.log("REQUIRED MEMORY: " + IntToStr(int64_t(w) * kHgtFileBytes * h / 1048576) + " MB");
  fb.log("array width: " + IntToStr(1201 * w));
  fb.log("array height: " + IntToStr(1201 * h));
  fb.log("SrtmGrid.width: " + IntToStr(1201 * w + 1));
  fb.log("SrtmGrid.height: " + IntToStr(1201 * h + 1));
  CheckGridSize(1201LL * w + 1, 1201LL * h + 1, "the source grid");
  TileSearch tiles(paths, FlatBoxTilePaths(paths, area, TileRows::FromSouth));
  TSrtmGrid source(1201 * w + 1, 1201 * h + 1, 0);
  PlaceAreaTiles(source, area, tiles, paths, fb);

  fb.log("mesh250.width: " + IntToStr(480 * w + 1));
  fb.log("mesh250.height: " + IntToStr(480 * h + 1));
  // The 240 w pairs fill columns 0 to 480 w - 1, and the rows go likewise, so the last column and
  // row stay 0; the save takes 479 w x 479 h of the posts.
  TSrtmGrid target(480 * w + 1, 480 * h + 1, 0);
  ThinGrid(ThinningForm::Mesh, source, 240 * w, 240 * h, target, VoidRule::ValidOnly);
  source.clear();
  SaveMesh250(target, 479 * w, 479 * h, MeshForm::WithSize, mesh, paths, fb);
  tiles.logSummary(fb);
}

void Open3demArea(MeshState& mesh, int w, int h, const Paths& paths, ViewerHooks& viewer, Feedback& fb) {
  fb.log("array width: " + IntToStr(w));
  fb.log("array height: " + IntToStr(h));
  if (w < 2 || h < 1) throw UsageError("an area of " + IntToStr(w) + " x " + IntToStr(h) + " samples is empty");
  CheckGridSize(int64_t(w) + 1, int64_t(h) + 1, "the area grid");
  const std::string path = paths.ExeDir + "korea.bin";
  const auto file = paths.native(path);
  fb.log("Processing file: korea.bin");
  std::error_code ec;
  const bool exists = std::filesystem::is_regular_file(file, ec);
  const uint64_t expected = 2ULL * w * h;
  if (exists && FileSizeOf(file) != expected)
    throw UsageError(path + " holds " + std::to_string(FileSizeOf(file)) + " bytes, not the " +
                     std::to_string(expected) + " of " + IntToStr(h) + " rows of " + IntToStr(w) +
                     " samples; check the area's size");
  mesh.grid.resize(w + 1, h + 1, 0);
  if (!exists) {
    fb.log(path + " does not exist! Filling with 0.");
  } else {
    BinaryReader in(file);
    std::vector<uint8_t> row(2 * static_cast<std::size_t>(w));
    for (int k = 0; k < h; ++k) {
      in.readExactly(row);
      // Flips the rows so that north becomes row 0: with h = 1200 the first file row lands in row
      // 1199, and row 1200 stays 0.
      for (int c = 0; c < w - 1; ++c) mesh.grid[c][h - 1 - k] = GetI16(&row[2 * c]);
    }
  }
  // Starting at 100 makes an area with nothing higher report 100 as its highest elevation.
  int16_t highest = 100;
  for (int16_t v : mesh.grid.values()) highest = std::max(highest, v);
  mesh.HighestElevation = highest;
  mesh.LowestElevation = 0;

  // The thinned mesh is square and sized by the width alone: w = 2400 gives 2400 / 1201 + 1 = 2
  // tiles, and thinning then takes 2400 rows and columns. The + 1 in the check below allows for
  // the spare column and row of the grid.
  const int tiles = w / 1201 + 1;
  fb.log("aWidth250: " + IntToStr(tiles));
  fb.log("aHeight250: " + IntToStr(tiles));
  if (int64_t(1200) * tiles > std::min(w, h) + 1)
    throw UsageError("an area of " + IntToStr(w) + " x " + IntToStr(h) + " samples does not hold the " +
                     IntToStr(tiles) + " x " + IntToStr(tiles) + " tiles its width asks for");
  TSrtmGrid thinned(480 * tiles + 1, 480 * tiles + 1, 0);
  // The default rule applies, so a void counts as a number: -32768 and 100 average to -16334. The
  // loop below logs a line per post that is exactly -32768.
  ThinGrid(ThinningForm::Mesh, mesh.grid, 240 * tiles, 240 * tiles, thinned);
  for (int x = 0; x < thinned.width(); ++x)
    for (int y = 0; y < thinned.height(); ++y)
      if (thinned[x][y] == kVoid) fb.log("VOID found!");
  fb.log("highestElevation: " + IntToStr(mesh.HighestElevation) + " lowestElevation: " +
         IntToStr(mesh.LowestElevation));
  SaveMesh250(thinned, 479 * tiles, 479 * tiles, MeshForm::WithSize, mesh, paths, fb);
  thinned.clear();
  mesh.GridWidth = w;
  mesh.GridHeight = h;
  ShowProjectedMesh(mesh, viewer);
}

}  // namespace tessaret
