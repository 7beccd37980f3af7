// The world-scale repair, one tile per call so that tiles can run on many
// cores and machines in any order: a first pass finds each tile's lowest
// usable shore sample per lake, a merge takes the minimum over all tiles
// into the lake elevation file, and the repair of a tile reads only that
// file, the polygons and the tile.
#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "core/feedback.h"
#include "platform/ini_file.h"
#include "srtm/srtm3_file.h"
#include "worlddata/gshhs_poly.h"

namespace tessaret {

// Lake Id -> lowest usable shore sample of one tile (after the void fill).
using LakeMinima = std::map<int32_t, int>;

// First pass: the minima of one tile. UsageError for a misnamed tile.
LakeMinima TileLakeElevations(const TGshhsFile& set, const std::filesystem::path& tile, Feedback& fb);
// The same, with the Id of every lake the tile's repair will look up (those
// without a usable shore sample too).
struct TileLakes {
  LakeMinima minima;
  std::vector<int32_t> ids;
};
TileLakes TileLakeSurvey(const TGshhsFile& set, const std::filesystem::path& tile, Feedback& fb);
// The minima as ini text ("[id]" sections with "elevation="), ids in order.
std::string LakeMinimaText(const LakeMinima& minima);
// Reads a minima file; FileError naming the file, the line and the value
// for an elevation that is no integer.
LakeMinima ReadLakeMinima(const std::filesystem::path& path);

// The merge: the minimum of every lake over `files`, 0 raised to 1, added to
// the ini at `iniPath`; the ini is replaced atomically. With KeepExisting
// the lakes it already holds keep their entry; with UpdateFromTiles every
// lake the files name gets the minimum over them (lakes they do not name
// keep their entry), so that a run with more tiles levels a lake anew.
// Returns the number of lakes added or changed.
enum class MergeMode { KeepExisting, UpdateFromTiles };
// The merge into an ini in memory; returns the lakes added and changed.
struct MergeCounts {
  int lakes = 0, added = 0, changed = 0;
};
MergeCounts MergeLakeMinima(const std::vector<std::filesystem::path>& files, IniFile& ini, MergeMode mode);
int MergeLakeElevations(const std::vector<std::filesystem::path>& files, const std::filesystem::path& iniPath,
                        Feedback& fb, MergeMode mode = MergeMode::KeepExisting);

// Repairs one tile: void fill, lakes (elevations from the ini, which is not
// written), sea. The output is replaced whole.
void FixSrtmTile(const TGshhsFile& set, const std::filesystem::path& iniPath, const std::filesystem::path& input,
                 const std::filesystem::path& output, Feedback& fb, int threads = 1);
// The same with the lake elevations already read, the repaired tile kept in
// memory.
TSrtm3File RepairedSrtmTile(const TGshhsFile& set, IniFile lakes, const std::filesystem::path& input, Feedback& fb,
                            int threads = 1);

}  // namespace tessaret
