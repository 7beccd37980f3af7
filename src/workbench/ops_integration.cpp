// Workbench operations of this subsystem: Apply, the merge of the installer's
// mesh into the theater.
#include "installer/apply_run.h"
#include "workbench/operation_table.h"
#include "installer/run_lock.h"
#include "state/session.h"

namespace tessaret {

namespace {

// The Apply button: the installer's Apply sequence with the switches given
// as parameters.
void ApplyOp(Session& s, const Params& p, Feedback& fb) {
  // ApplySequence takes no parameters of its own: it gets the switches through the session, so
  // they must be stored before it starts. Each one is assigned on every run, also when false, so
  // that a switch from an earlier Apply does not carry over into this one. They stay in the
  // session afterwards.
  s.options.TexFix = p.flag("texfix");
  s.options.skipFlatSegments = p.flag("ignore-shared-segments");
  s.options.FlatWater = p.flag("flat-water");
  s.options.SptInstall = p.flag("sptinstall");
  s.options.TexCompress = p.flag("texcompress");
  s.options.BalkansUpdate = p.flag("balkansupdate");
  // The lock needs a name: it is held until the function returns or throws, whereas an unnamed
  // temporary would be released before the next line.
  const RunLock lock = TakeTheaterForLevels(s, fb);
  ApplySequence(s, fb);
}

}  // namespace

// The flag names must match the texts that ApplyOp looks up. All default to false, so a plain
// Apply runs with none of the extra steps.
std::vector<Operation> IntegrationOperations() {
  return {
      {"apply", "BTN_update_L0Click", "Apply", "Installer", "", {
           {"texfix", ParamKind::Flag, "false", "-texfix", "repair the terrain by its tile types"},
           {"ignore-shared-segments", ParamKind::Flag, "false", "-ignoresharedsegments",
            "leave flat segments of the level files untouched"},
           {"flat-water", ParamKind::Flag, "false", "-flatwater",
            "with texfix: every lake at its outlet, the sea at 0, no water above the land beside it"},
           {"sptinstall", ParamKind::Flag, "false", "-sptinstall", "run the terrain builder first"},
           {"texcompress", ParamKind::Flag, "false", "-texcompress", "run the texture compression first"},
           {"balkansupdate", ParamKind::Flag, "false", "-balkansupdate", "install the Balkans HiTiles first"},
       }, ApplyOp,
       "reads ExeDir + \"terrain\\terrain.dat\", the theater's texture list and the objective files in ExeDir "
       "+ \"objectives\\\"; writes the six level files TerrainDir + \"THEATER.L0\" … \"THEATER.L5\"; the "
       "first Apply backs them up beside them, with \"THEATER.MEA\" and the campaign save",
       "install the terrain and objectives into the theater's level files"},
  };
}

}  // namespace tessaret
