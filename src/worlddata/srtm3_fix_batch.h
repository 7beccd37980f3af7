// The batch repair of a folder of SRTM-3 tiles against the shoreline set:
// per tile, voids filled, lakes flattened, sea set to 0, the repaired tile
// written and the input moved to the "done" sub-folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/view_state.h"
#include "platform/ini_file.h"
#include "worlddata/srtm3_sea_fix.h"

namespace tessaret {

struct Srtm3FixBatchSettings {
  std::string inputDir = "h:\\wip\\SrtmDev\\SRTM\\unedited";  // edSrtmDir
  std::string filledDir = "H:\\wip\\SrtmDev\\SRTM\\data filled\\";
  std::string fixedDir = "H:\\wip\\SrtmDev\\SRTM\\data fixed\\";
  std::string shorelines = "H:\\wip\\SrtmDev\\GSHHS\\littleendian.b";
  std::string lakeIni = "H:\\wip\\SrtmDev\\GSHHS\\lakeelevations.ini";
  bool writeLakePolys = false;  // CBWriteLakePolysToFile
  std::string lakeDump = "h:\\wip\\SrtmDev\\GSHHS\\lakes.b";
  int threads = 0;
};

// Runs an outside program (program, parameters, working folder) to its end;
// false when it could not be started.
using RunExternal = std::function<bool(const std::string&, const std::vector<std::string>&, const std::string&)>;

struct Srtm3FixBatchResult {
  int tiles = 0;
  bool misnamed = false;  // a tile name did not follow the naming
};

// "interpolate.exe" in ExeDir + "bin" fills the voids when it is there
// (through `runExternal`); otherwise our own void fill does. Changed samples
// also go into `mesh.grid` where it has the cell; `refresh` redraws.
Srtm3FixBatchResult Srtm3FixBatch(const Srtm3FixBatchSettings& settings, const Paths& paths, MeshState& mesh,
                                  ViewState& view, const RunExternal& runExternal, const std::function<void()>& refresh,
                                  Feedback& fb);

// A name taken from a folder listing, refused when it could lead outside
// its folder.
const std::string& ListedName(const std::string& name);

// The lake elevation ini file of a batch; the message "Unable to open the
// lake elevations ini file! (...)" and a silent abort when it cannot be read.
IniFile LoadLakeIniOrAbort(const Paths& paths, const std::string& lakeIni, Feedback& fb);

// The sea fix's tools over the loaded `set`, marking vertices in the view's
// tdf grid and copying changed samples into the mesh in view.
SeaFixTools BatchSeaFixTools(const TGshhsFile& set, MeshState& mesh, ViewState& view,
                             const std::function<void()>& refresh, Feedback& fb);

}  // namespace tessaret
