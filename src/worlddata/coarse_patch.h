// Patching SRTM-3 tiles with 30 arc-second tiles, and the batches that use
// the coarse tiles: the SRTM30 coast and lake repair and the two patches.
#pragma once

#include <functional>
#include <string>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/view_state.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

// Every SRTM-3 sample at column 10 j, row 10 i that is negative takes the
// coarse tile's sample (j, i); no other sample changes. Returns the count.
int PatchWithCoarseTile(TSrtm3File& srtm3, const TSrtm3File& coarse);

struct CoarseBatchResult {
  int tiles = 0;
  bool misnamed = false;
};

struct Srtm30FixSettings {
  std::string lakeIni = "h:\\wip\\SrtmDev\\GSHHS\\lakeelevations.ini";
  std::string shorelines = "h:\\wip\\SrtmDev\\GSHHS\\littleendian.b";
  std::string tilesDir = "h:\\wip\\SrtmDev\\SRTM-30 Plus\\tiles\\";
  std::string fixedDir = "h:\\wip\\SrtmDev\\SRTM-30 Plus\\tiles fixed\\";
  std::string testDir = "h:\\wip\\SrtmDev\\SRTM-30 Plus\\test\\";
};
// "Gshhs Fix": every ".s30" tile of the tiles folder repaired into the
// fixed folder, its source moved to the test folder.
CoarseBatchResult Srtm30FixBatch(const Srtm30FixSettings& settings, const Paths& paths, MeshState& mesh,
                                 ViewState& view, const std::function<void()>& refresh, Feedback& fb);

// The GLOBE patch of one SRTM-3 tile: the GLOBE tile of the same name
// ("glb" for "hgt") from `globeDir`, read and shown in the viewer (the
// mesh's grid and statistics), the result into `mergedDir`.
bool PatchSrtm3WithGlobe(const std::string& srtm3Path, const std::string& globeDir, const std::string& mergedDir,
                         const Paths& paths, MeshState& mesh, ViewState& view, Feedback& fb);

// The SRTM30 patch of every tile of `folder`: the repaired ".s30" tile of
// the same name from `srtm30Dir`, read and shown in the viewer, the result
// into folder\fixed, the source moved to folder\done.
CoarseBatchResult PatchSrtm3WithSrtm30(const std::string& folder, const std::string& srtm30Dir, const Paths& paths,
                                       MeshState& mesh, ViewState& view, Feedback& fb);

}  // namespace tessaret
