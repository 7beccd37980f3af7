// Workbench operations of this subsystem: the objective list tools and the
// city and forest builders.
#include "core/errors.h"
#include "core/file_io.h"
#include "state/session.h"
#include "objectives/city_builder.h"
#include "objectives/ct_records.h"
#include "objectives/forest_builder.h"
#include "objectives/objective_lists.h"
#include "objectives/objective_regions.h"
#include "workbench/operation_table.h"
#include "workbench/file_param.h"

namespace tessaret {

namespace {

// Runs the steps that turn objective lists and level 2 tiles into objective files. The list tools
// form a chain through files on disk: merge-csv adds to objlist.csv, remove-duplicates reads that
// and writes cleanobjlist.csv, and parse-csv reads the clean list, so running them out of order
// works on old data. The builders for cities and forests work from the session instead, through
// the bundle that Builder makes.
constexpr const char* kObjectivesTab = "Objectives";
constexpr const char* kLxTab = "Lx Visualization";

// "Merge .csv": the exported list picked in the open dialog, or given.
void MergeCsvOp(Session& s, const Params& p, Feedback& fb) {
  // The path is an argument, so it is settled, by dialog if need be, before the merge starts.
  MergeObjectiveLists(s.paths, FileParamOrDialogPath(s.paths, p, "file", {"Open", "csv|*.csv", "e:\\"}, fb), fb);
}

// "Parse .csv": the worker runs job 1; the workbench passes its calls
// through until it has finished.
void ParseCsvOp(Session& s, const Params&, Feedback& fb) {
  // The worker is given the session's objectives and the caller's feedback, so the function must
  // not return while it runs.
  auto worker = StartThreadGeneric(1, s.paths, s.objectives, fb);
  // Makes the command synchronous: once it returns, the job is finished and the next command can
  // use its results.
  worker->wait();
}

// The check comes first so that no builder starts while the mesh is busy. The members are filled
// by position in the order of BuilderSession, and the viewer is passed as the object behind its
// pointer.
BuilderSession Builder(Session& s) {
  RequireMeshIdle(s);
  return {s.paths, s.mesh, s.terrainTypes, s.view, *s.viewer, s.random, s.objectivePools};
}

// "Show CT recs": the table as tab-separated lines, the headings first,
// shown where the window has its grid, or written to --file.
void ShowCtRecsOp(Session& s, const Params& p, Feedback& fb) {
  // Both ways of output use the same lines, so the shown table and the saved file have the same
  // content.
  const auto lines = CtTableLines(ShowCtRecords(s.paths, s.numberFormat, fb));
  if (p.text("file").empty()) {
    std::string text;
    // The break goes before each line except the first, so lines A and B become "A\nB" with no
    // empty line at the end.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    fb.message(text, "");
    // Without a file name the table is only shown, and nothing reaches the disk.
    return;
  }
  const auto path = s.paths.native(p.text("file"));
  WriteLines(path, lines);
  fb.log("CT records written to " + path.string());
}

}  // namespace

// Commands that only forward to one call have their handler in the table. Those with a dialog, a
// wait or two kinds of output use the named functions above.
std::vector<Operation> ObjectivesOperations() {
  return {
      {"merge-csv", "BTN_mergecsvClick", "Merge .csv", kObjectivesTab, "",
       {{"file", ParamKind::Path, "", "OpenDialogCsv", "the exported list to add (asked for when not given)"}},
       MergeCsvOp,
       "reads --file; adds its lines to ExeDir + \"objectives\\FF3\\objlist.csv\"",
       "add an exported objective list to the objective list"},
      {"remove-duplicates", "BTN_removecsvduplicatesClick", "Remove duplicates", kObjectivesTab, "", {},
       [](Session& s, const Params&, Feedback& fb) { RemoveDuplicateObjectives(s.paths, fb); },
       "reads ExeDir + \"objectives\\FF3\\objlist.csv\"; writes ExeDir + "
       "\"objectives\\FF3\\cleanobjlist.csv\"", "write the objective list without its duplicate lines"},
      {"parse-csv", "BTN_csvClick", "Parse .csv", kObjectivesTab, "", {}, ParseCsvOp,
       "reads ExeDir + \"objectives\\FF3\\cleanobjlist.csv\" and the game's class data; writes ExeDir + "
       "\"objectives\\ff3-objectives.xy\" and appends regions to ExeDir + "
       "\"objectives\\of-objectives.regions\"", "turn the clean objective list into objectives and regions"},
      {"build-cities", "BTN_repairterrainClick", "Build cities", kLxTab, "", {},
       [](Session& s, const Params&, Feedback& fb) {
         // Kept in a variable for the length of the run. It is built anew for each command, so it
         // picks up a mesh or texture list loaded since the last one.
         auto b = Builder(s);
         // The run kind is the only difference from the TREE command. It selects which class lists
         // are read and which file names are written, so the two commands leave separate results
         // for objects and features.
         BuildCities(b, CityRun::Cities, fb);
       },
       "reads the city tiles of TerrainDir + \"THEATER.L2\" (their types from ExeDir + \"terrain\\korea.bid\") "
       "and the class lists in ExeDir + \"objectives\\\" (Falcon4_OCD_src.csv, "
       "Falcon4_FED_src.csv, Falcon4_CT_src.csv); writes Falcon4_OCD.csv, Falcon4_FED.csv, Falcon4_CT.csv and "
       "tacedit_cities.csv there", "make city objectives from the city tiles of level 2"},
      {"build-cities-tree", "Button10Click", "Build cities TREE", kLxTab, "", {},
       [](Session& s, const Params&, Feedback& fb) {
         auto b = Builder(s);
         // CityRun::Tree reads the same level 2 city tiles. The CT source list is the one the
         // plain run uses too, but the results go to files with TREE in their names.
         BuildCities(b, CityRun::Tree, fb);
       },
       "reads the city tiles of TerrainDir + \"THEATER.L2\" (their types from ExeDir + \"terrain\\korea.bid\") "
       "and the TREE class lists in ExeDir + \"objectives\\\" "
       "(Falcon4TREE_OCD_src.csv, Falcon4TREE_FED_src.csv, Falcon4_CT_src.csv); writes Falcon4TREE_OCD.csv, "
       "Falcon4TREE_FED.csv, Falcon4TREE_CT.csv and taceditTREE_cities.csv there",
       "make city objectives from level 2 with the TREE class lists"},
      {"build-forests", "frmBuildForestsClick", "Build forests", kLxTab, "", {},
       [](Session& s, const Params&, Feedback& fb) {
         // Goes through the same idle check as the cities. The result files for the classes have
         // the same names as those of build-cities, so running both in one folder leaves the class
         // files of the later run; only the tacedit files differ.
         auto b = Builder(s);
         BuildForests(b, fb);
       },
       "reads the forest tiles of TerrainDir + \"THEATER.L2\" (their types from ExeDir + \"terrain\\korea.bid\") "
       "and the class lists in ExeDir + \"objectives\\\"; writes "
       "Falcon4_OCD.csv, Falcon4_FED.csv, Falcon4_CT.csv and tacedit_forests.csv there",
       "make forest objectives from the forest tiles of level 2"},
      {"show-ct-recs", "Button2Click", "Show CT recs", kLxTab, "",
       {{"file", ParamKind::Path, "", "StringGrid", "write the table there as tab-separated text instead of showing it"}},
       ShowCtRecsOp,
       "reads the game's class table F4Dir + \"\\terrdata\\objects\\FALCON4.CT\"; writes --file when given",
       "log the game's class table, and save it as a table if asked"},
  };
}

}  // namespace tessaret
