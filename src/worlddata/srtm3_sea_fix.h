// The coast and lake repair of one tile against the shoreline set: lakes
// and ponds flattened to one elevation each, sea samples set to 0, land
// samples at or below 0 lifted to 1. SRTM-3 tiles (1201 intervals per
// degree) and SRTM30 tiles (120) share the code; their differences are
// named by TileKind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "core/feedback.h"
#include "core/grids.h"
#include "platform/ini_file.h"
#include "srtm/srtm3_file.h"
#include "worlddata/gshhs_poly.h"

namespace tessaret {

enum class TileKind { Srtm3, Srtm30 };

// What a repair works with besides the tile.
struct SeaFixTools {
  const TGshhsFile* set = nullptr;  // the loaded shoreline set
  Feedback* fb = nullptr;
  TTdfGrid* tdf = nullptr;          // vertex marks (null: none)
  bool* showTdfGrid = nullptr;
  TSrtmGrid* viewGrid = nullptr;    // changed samples are copied here where it has the cell
  std::function<void()> refresh;    // redraw of the view
  std::optional<std::filesystem::path> lakeDump;  // "lakes.b" when the dump is on
  int threads = 1;                  // rows classified on this many threads (0: every core)
};

int Intervals(TileKind kind);

// The lake, island and pond polygons of the set reduced to the tile (SRTM30:
// lakes and ponds only); logs "reducing lake poly sizes" and the reduction.
TGshhsFile ReduceLakesToTile(const TSrtm3File& tile, const SeaFixTools& t, TileKind kind = TileKind::Srtm3);

// The lowest usable shore sample (>= 0, not in the last column or row) of
// each polygon of the reduced lake set, by Id; polygons without one are
// absent. The raw minimum: 0 stays 0.
std::map<int32_t, int> LakeShoreMinima(const TSrtm3File& tile, const TGshhsFile& lakes, TileKind kind, Feedback* log);

// Flattens lakes and ponds in place. Elevations come from `ini` or are
// computed and written into it; the ini is saved to `iniPath` when given.
// ConversionError for an "elevation" value that is not an integer.
void FixLakes(TSrtm3File& tile, IniFile& ini, const std::optional<std::filesystem::path>& iniPath,
              const SeaFixTools& t, TileKind kind = TileKind::Srtm3);

// Sea samples to 0 and land samples at or below 0 to 1 (SRTM-3), or sea
// samples above 0 to 0 and land samples below 1 to the nearest valid sample
// (SRTM30). Returns the count logged as " points fixed".
int64_t FixSea(TSrtm3File& tile, const SeaFixTools& t, TileKind kind = TileKind::Srtm3);

// The sample nearest to (c, r) that is 0 or more, searched in growing
// squares (radius below 500); below 1 when the tile holds none.
int16_t NearestValidSample(const TSrtm3File& tile, int c, int r);

}  // namespace tessaret
