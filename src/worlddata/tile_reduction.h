// Reduction of the world shoreline set to what matters for one 1 x 1
// degree tile: polygons whose box meets the tile, cut to the tile's
// latitude band and to the runs that enter its longitude range. The
// vertices that fall into the tile are marked in the tdf grid.
#pragma once

#include "core/feedback.h"
#include "core/grids.h"
#include "worlddata/gshhs_poly.h"

namespace tessaret {

// Intervals per degree: SRTM-3 tiles and SRTM30 tiles.
constexpr int kSrtm3Intervals = 1201;
constexpr int kSrtm30Intervals = 120;

// Where vertex marks go: the grid (may be null: no marks) and the log for a
// mark that cannot be written.
struct VertexMarks {
  TTdfGrid* grid = nullptr;
  Feedback* fb = nullptr;
};

// Whether the set entry's box (shifted frame) meets the tile lon..lon+1, lat..lat+1.
bool OverlapsTile(const TGshhsPoly& poly, int lon, int lat);

// The points within lat <= y <= lat + 1, with one bridging point at each end
// of each run; vertices inside the tile are marked (1 land or island, 2 lake
// or pond) at column round(|x - w| N), row N - round(|y - lat| N).
TGshhsPoly CutToLatitudeBand(const TGshhsPoly& poly, int lat, int lon, int N, VertexMarks marks = {});
// Keeps the runs through the band that enter the tile's longitude range.
TGshhsPoly KeepTileRuns(const TGshhsPoly& poly, int lat, int lon);

// Clears the marks of the tile (all cells for N = 1201, the first 121 x 121
// for N = 120), then reduces the set; logs "polygon data has been reduced
// from " ... " polys" and turns `showTdfGrid` on when given.
TGshhsFile ReduceToTile(const TGshhsFile& set, int lon, int lat, int N, VertexMarks marks, Feedback& fb,
                        bool* showTdfGrid = nullptr);

// Clears the tdf cells a reduction at N uses.
void ClearTileMarks(TTdfGrid* grid, int N);

}  // namespace tessaret
