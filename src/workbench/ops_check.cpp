// Workbench operation of the terrain check: the installed theater read back
// and tested against the rules of the Apply.
#include "state/session.h"
#include "terrain_check/terrain_check.h"
#include "workbench/operation_table.h"

namespace tessaret {

namespace {

// Turns the parameters of one command into a terrain check and its verdict into success or an
// exception. The handler copies the flags and the report folder into an options struct,
// RunTerrainCheck does the work, and CheckOperations hands the handler to the joined operation
// table.
void CheckTerrainOp(Session& s, const Params& p, Feedback& fb) {
  TerrainCheckOptions options;
  options.texFix = p.flag("texfix");
  options.skipFlatSegments = p.flag("ignore-shared-segments");
  options.flatWater = p.flag("flat-water");
  // An empty report-dir leaves options.reportDir as its struct sets it; converting the empty text
  // would overwrite that default.
  if (!p.text("report-dir").empty()) options.reportDir = s.paths.native(p.text("report-dir"));
  // The run function returns nothing, so a result that does not hold reaches the caller as an
  // exception.
  if (!RunTerrainCheck(s.paths, options, fb).holds()) throw TerrainCheckFailed();
}

}  // namespace

std::vector<Operation> CheckOperations() {
  return {
      {"check-terrain", "", "Check terrain", "Installer", "", {
           {"texfix", ParamKind::Flag, "false", "-texfix", "the theater was installed with -texfix"},
           {"ignore-shared-segments", ParamKind::Flag, "false", "-ignoresharedsegments",
            "the theater was installed with -ignoresharedsegments (flat segments are then not tested)"},
           {"flat-water", ParamKind::Flag, "false", "-flatwater",
            "judge the water and objective rows as -flatwater lays the water (also when the last Apply recorded it)"},
           {"report-dir", ParamKind::Path, "", "", "folder of terrain_check.txt and terrain_check.png (default: the installer folder)"},
       }, CheckTerrainOp,
       "reads the six level files and offset files in TerrainDir, the texture list and the objective files; "
       "writes \"terrain_check.txt\" and \"terrain_check.png\" in --report-dir",
       "test the installed theater and report what breaks the rules"},
  };
}

}  // namespace tessaret
