/*
 * Builds the stretched area directly in the mesh's grid: thinned tiles are copied in, voids are
 * filled, and two in-place passes resample first the rows and then the columns. Both passes share
 * one table of factors by row, and the second works on the result of the first, so their order
 * affects the outcome. The viewer is called once the grid is final.
 */
#include "srtm/stretch_projection.h"

#include <vector>

#include "core/numbers.h"
#include "srtm/area_void_fill.h"
#include "srtm/column_spacing.h"
#include "srtm/hgt_thinning.h"
#include "srtm/tile_placement.h"

namespace tessaret {

namespace {

// The stretch factor of every row; 0 where the spacing is not known.
std::vector<double> RowFactors(const MeshState& mesh, const AreaBox& box, Feedback& fb) {
  std::vector<double> f(mesh.GridHeight, 0);
  for (int y = 0; y < mesh.GridHeight; ++y) {
    // Row 0 lies on the north edge of the northern tiles: with north = 50, row 240 is at latitude
    // 51 - 0.5 = 50.5.
    const float spacing = ColumnSpacingAt(box.north + 1 - y / 480.0, fb);
    if (spacing != 0) f[y] = 92.8 / spacing;
  }
  return f;
}

// Source index of a post at `at` stretched about `centre` by `factor`.
int64_t Stretched(int at, int centre, double factor) { return centre + Round(factor * (at - centre)); }

}  // namespace

void StretchProjectArea(MeshState& mesh, const StretchSettings& s, const Paths& paths,
                        const OverlayBuilder& overlay, ViewerHooks& viewer, Feedback& fb) {
  CheckAreaBox(s.box);
  const int w = s.box.widthTiles(), h = s.box.heightTiles();
  CheckGridSize(480LL * w + 1, 480LL * h + 1, "the area grid");
  TileSearch tiles(paths, FlatBoxTilePaths(paths, s.box, TileRows::FromNorth));
  // The grid has one column and one row more than GridWidth and GridHeight count. Starting from 0
  // gives tiles without a file the height 0.
  mesh.grid.resize(480 * w + 1, 480 * h + 1, 0);
  mesh.GridWidth = 480 * w;
  mesh.GridHeight = 480 * h;
  fb.log("memory assigned for SRTM data");
  TSrtmGrid tile;
  for (const auto& [lon, lat] : BoxTiles(s.box, TileRows::FromNorth)) {
    const auto file = tiles.announce(FlatTilePath(paths, lon, lat), fb);
    if (!file) continue;
    ReadHgtAs480(*file, tile, fb);
    // A tile's offset counts from the north-west corner: with north = 50, the tile of latitude 49
    // starts at row 480.
    const int x0 = 480 * (lon - s.box.west), y0 = 480 * (s.box.north - lat);
    for (int c = 0; c < 480; ++c) std::copy_n(tile[c], 480, mesh.grid[x0 + c] + y0);
  }
  fb.log("fixing voids...");
  // Must come before the stretch, which copies posts and would carry voids to other places.
  FillAreaVoids(mesh.grid);

  const std::vector<double> factor = RowFactors(mesh, s.box, fb);
  TSrtmGrid& g = mesh.grid;
  fb.log("centerX " + IntToStr(s.centreX));
  // Holds the unstretched row or column, because writing in place would otherwise overwrite posts
  // still to be read. Both passes use it, hence the larger of the two sizes.
  std::vector<int16_t> line(std::max(mesh.GridWidth, mesh.GridHeight));
  for (int y = 0; y < mesh.GridHeight; ++y) {
    if (factor[y] == 0) continue;
    for (int x = 0; x < mesh.GridWidth; ++x) line[x] = g[x][y];
    for (int x = 0; x < mesh.GridWidth; ++x) {
      // With centre 100 and factor 1.5, post 110 takes its value from post 115. A source beyond
      // the edge leaves the post as it was.
      const int64_t src = Stretched(x, s.centreX, factor[y]);
      if (src >= 0 && src < mesh.GridWidth) g[x][y] = line[src];
    }
  }
  fb.log("X projection done");
  fb.log("centerY " + IntToStr(s.centreY));
  for (int x = 0; x < mesh.GridWidth; ++x) {
    std::copy_n(g[x], mesh.GridHeight, line.begin());
    for (int y = 0; y < mesh.GridHeight; ++y) {
      // The factor belongs to the row being written, so it changes from post to post down the
      // column.
      if (factor[y] == 0) continue;
      const int64_t src = Stretched(y, s.centreY, factor[y]);
      if (src >= 0 && src < mesh.GridHeight) g[x][y] = line[src];
    }
  }
  fb.log("Y projection done");
  if (s.overlay && overlay) overlay.store(overlay.build({s.overlayLevel, s.overlayOffsets, s.size128, false}, fb));
  ShowProjectedMesh(mesh, viewer);
  tiles.logSummary(fb);
}

}  // namespace tessaret
