// Workbench operations of this subsystem: DCW vector data, e00 files and
// xyz exports, and the joining of lines into polygons.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/errors.h"
#include "dcw/e00_conversion.h"
#include "dcw/drainage_clip.h"
#include "dcw/e00_tdf.h"
#include "dcw/e00_text.h"
#include "dcw/lake_index.h"
#include "dcw/lines_to_polygons.h"
#include "dcw/population_density.h"
#include "dcw/xyz_export.h"
#include "state/session.h"
#include "workbench/operation_table.h"
#include "worlddata/gshhs_file.h"
#include "workbench/file_param.h"

namespace tessaret {

namespace {

// Declares the commands that convert e00 files, xyz exports, a density grid and line files, and
// binds each to the converter that does the work. Three builders return the e00, xyz and polygon
// lists; DcwOperations joins them and then attaches the file texts from DcwFiles by command name.
// When a command runs, its handler reads parameters by name, maps paths through s.paths.native and
// calls one converter. Only the two tdf handlers work on the session's mesh, which they require
// idle beforehand and render afterwards.
constexpr const char* kObjectivesTab = "Objectives";
constexpr const char* kWorldTab = "World SRTM Editor";
constexpr const char* kDirectXTab = "DirectX";
constexpr const char* kDcwTab = "DCW Export";
// Inside this unnamed namespace these two hide the ranges of the same names in operation.h, so the
// centre parameters below are checked against the values given here.
constexpr ValueRange kLongitudes{-180, 180};
constexpr ValueRange kLatitudes{-90, 90};

// Builds the parameters of both tdf commands: withFolder picks the source, e00-path or file, and
// the rest is common. TdfSettingsOf reads the common ones by name, so a name changed here must
// change there too.
std::vector<ParamDecl> TdfParams(bool withFolder) {
  std::vector<ParamDecl> params;
  if (withFolder)
    params.push_back({"e00-path", ParamKind::Path, "", "ED_e00path", "root folder; the e00 files in its subfolders are converted"});
  else
    params.push_back({"file", ParamKind::Path, "", "OpenDialog_Encode", "the e00 file to convert (asked for when not given)"});
  params.push_back({"cleanup", ParamKind::Flag, "false", "CB_e00cleanup",
                    "Clean up e00s before conversion (must be done on first run)"});
  params.push_back({"project", ParamKind::Flag, "true", "CB_e00project", "Project e00s"});
  // The centre is an Integer, not a Longitude, so it is given as signed degrees: the default
  // "-114" is read by p.integer as -114, within -180 to 180. The lettered form "W114" belongs to
  // the Longitude kind.
  params.push_back({"center-lon", ParamKind::Integer, "-114", "ED_center_lon", "projection centre longitude, whole degrees",
                    kLongitudes});
  params.push_back({"center-lat", ParamKind::Integer, "39", "ED_center_lat", "projection centre latitude, whole degrees",
                    kLatitudes});
  params.push_back({"size128", ParamKind::Flag, "false", "CB_128", "8192-post theater"});
  return params;
}

// Reads only the parameters that both forms of TdfParams declare, never e00-path or file, so
// either tdf handler can call it.
E00TdfSettings TdfSettingsOf(const Params& p) {
  E00TdfSettings t;
  t.cleanup = p.flag("cleanup");
  t.project = p.flag("project");
  t.projection.centreLon = p.integer("center-lon");
  t.projection.centreLat = p.integer("center-lat");
  t.projection.size128 = p.flag("size128");
  return t;
}

void FoldersToTdfOp(Session& s, const Params& p, Feedback& fb) {
  RequireMeshIdle(s);
  // The declared default is empty, and unlike the single-file command this one has no dialog to
  // fall back on, so a missing folder stops here before any conversion starts.
  if (p.text("e00-path").empty()) throw UsageError("give the root folder of the e00 files: --e00-path=DIR");
  ConvertE00FoldersToTdf(s.paths.native(p.text("e00-path")), TdfSettingsOf(p), s.mesh, s.view, s.paths, fb);
  // Rendering follows the conversion because the converter is handed s.mesh and marks the
  // projected points in its grid; drawn earlier, the view would miss them. An exception from the
  // converter skips this step.
  s.viewer->render(s.mesh);
}

void SingleToTdfOp(Session& s, const Params& p, Feedback& fb) {
  // Comes ahead of the file dialog, so the user is not asked for a file before the mesh
  // requirement has been met.
  RequireMeshIdle(s);
  const auto file = FileParamOrDialogPath(s.paths, p, "file", {"Single e00 to tdf", "e00|*.e00", s.paths.ExeDir}, fb);
  ConvertSingleE00ToTdf(file, TdfSettingsOf(p), s.mesh, s.view, s.paths, fb);
  s.viewer->render(s.mesh);
}

// The entries are filled by position, so their order must follow the members of Operation. The
// empty braces after each handler stand for the files text, which DescribeFiles sets later.
std::vector<Operation> E00Operations() {
  return {
      {"e00-folders-to-tdf", "Button5Click", "e00 from folders to tdf", kObjectivesTab, "", TdfParams(true),
       FoldersToTdfOp, {}, "convert the e00 files of a folder tree into tdf files"},
      {"e00-to-tdf", "Button6Click", "Single e00 to tdf", kObjectivesTab, "", TdfParams(false), SingleToTdfOp,
       {}, "convert one e00 file into a tdf file"},
      {"convert-world-e00", "btnConvertWorldE00Click", "Convert", kWorldTab, "DCW e00 Converter",
       {{"dir", ParamKind::Path, "h:\\wip\\SrtmDev\\DCW\\e00\\World", "edDirWorldE00",
         "root folder; the e00 files in its subfolders are converted"},
        {"fix", ParamKind::Flag, "false", "cbFixE00", "Fix e00 files (do on first run)"},
        {"out-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\DCW\\lonlat\\", "", "folder of the world line and point files"}},
       [](Session& s, const Params& p, Feedback& fb) {
         // This converter takes neither mesh nor view, so there is no idle requirement and no
         // render. It does get the user's number format from the session.
         ConvertWorldE00(s.paths.native(p.text("dir")), s.paths.native(p.text("out-dir")), p.flag("fix"),
                         s.numberFormat, fb);
       }, {}, "convert the world e00 files into line and point files"},
      {"objectives-csv", "btnObjCsvClick", "Create objectives csv", kDirectXTab, "Theater Creation", {},
       [](Session& s, const Params&, Feedback& fb) { CreateObjectivesCsv(s.paths, fb); },
       {}, "make objectives.csv from the airports and labels of the e00 data"},
  };
}

// The input files of the xyz members: the list given (separated by "|"), or
// one open dialog after another until the user cancels.
NextInputFile InputFiles(const Session& s, const Params& p, const std::string& dialogDir, Feedback& fb) {
  const std::string given = p.text("files");
  if (!given.empty()) {
    // List and position sit behind shared pointers so that copies of the returned function advance
    // together. With "a.xyz|b.xyz" the first call yields a.xyz and moves the position to 1, the
    // second yields b.xyz, and the third finds 2 >= 2 and ends.
    auto files = std::make_shared<std::vector<std::string>>(SplitTokens(given, '|'));
    auto next = std::make_shared<std::size_t>(0);
    return [files, next, &s]() -> std::optional<std::filesystem::path> {
      if (*next >= files->size()) return std::nullopt;
      return s.paths.native((*files)[(*next)++]);
    };
  }
  // The folder is captured by value because a caller may pass a temporary string, as
  // xyz-places-point does with its literal.
  return [&s, &fb, dialogDir]() -> std::optional<std::filesystem::path> {
    const auto chosen = fb.chooseFile({"Open", "xyz|*.xyz;*.txt", dialogDir, "files"});
    // Cancelling is the only end of this form, and nothing records it: a further call would open
    // the dialog again, so the converter has to stop at the first empty result.
    if (!chosen) return std::nullopt;
    return s.paths.native(*chosen);
  };
}

ParamDecl FilesParam() {
  return {"files", ParamKind::Text, "", "OpenDialog1",
          "the xyz files to convert, separated by | (asked for one after another when not given)"};
}

// The line of `list` for each xyz line member.
std::string XyzLineDescription(const std::string& command) {
  static const std::map<std::string, std::string> descriptions = {
      {"xyz-drainage", "convert xyz exports of rivers into one line file"},
      {"xyz-railroads", "convert xyz exports of railroads into one line file"},
      {"xyz-utilities", "convert xyz exports of utility lines into one line file"},
      {"xyz-roads", "convert xyz exports of roads into one line file"},
      {"xyz-places-polygon", "convert xyz exports of populated areas into one polygon file"},
  };
  // A command without an entry gets an empty description instead of an error, so a new xyz line
  // member still appears in the list, only without its text.
  const auto it = descriptions.find(command);
  return it == descriptions.end() ? std::string() : it->second;
}

// One operation is generated for each entry of XyzLineMembers; the commands with a converter of
// their own are appended after them.
std::vector<Operation> XyzOperations() {
  std::vector<Operation> ops;
  for (const XyzLineMember& m : XyzLineMembers()) {
    // The handler keeps a reference to m, not a copy, so the member table must live as long as the
    // operations built from it.
    ops.push_back({m.command, m.handler, m.caption, kDcwTab, m.group,
                   {FilesParam(), {"output", ParamKind::Path, m.output, "", "the .db file written"}},
                   [&m](Session& s, const Params& p, Feedback& fb) {
                     ConvertXyzLines(m, s.paths.native(p.text("output")), InputFiles(s, p, m.dialogDir, fb), fb);
                   },
                   {}, XyzLineDescription(m.command)});
  }
  ops.push_back({"xyz-places-point", "btnPPPointClick", "Point", kDcwTab, "Populated places",
                 {FilesParam(), {"output", ParamKind::Path, "e:\\wip\\SrtmDev\\DCW\\citypoint.db", "", "the .db file written"}},
                 [](Session& s, const Params& p, Feedback& fb) {
                   ConvertXyzPlacePoints(s.paths.native(p.text("output")),
                                         InputFiles(s, p, "e:\\wip\\SrtmDev\\DCW", fb), fb);
                 }, {}, "convert xyz exports of populated places into one point file"});
  // Takes a single file instead of FilesParam and declares no output, since the result is written
  // beside the input.
  ops.push_back({"xyz-aeronautical", "btnAeronauticalClick", "Convert .xyz", kDcwTab, "Aeronautical",
                 {{"file", ParamKind::Path, "", "OpenDialog1",
                   "the xyz file; \"aeronautical.db\" is written beside it (asked for when not given)"}},
                 [](Session& s, const Params& p, Feedback& fb) {
                   ConvertXyzAeronautical(
                       FileParamOrDialogPath(s.paths, p, "file", {"Open", "xyz|*.xyz;*.txt", "e:\\wip\\SrtmDev\\DCW"}, fb),
                       fb);
                 }, {}, "convert an xyz export of aeronautical points into a database"});
  ops.push_back({"clip-drainage-gshhs", "btnDnGshhsClipClick", "Clip To Gshhs", kDcwTab, "Drainage (rivers)",
                 {{"gshhs", ParamKind::Path, "E:\\wip\\SrtmDev\\GSHHS\\littleendian.b", "", "the GSHHS shoreline file (its lakes and ponds)"},
                  {"input", ParamKind::Path, "e:\\wip\\SrtmDev\\DCW\\drainage.db", "", "the drainage lines"},
                  {"output", ParamKind::Path, "e:\\wip\\SrtmDev\\DCW\\drainage_gshhs_clipped.db", "", "the clipped lines written"}},
                 [](Session& s, const Params& p, Feedback& fb) {
                   // The lakes stay in a named local declared before the index, so they outlive
                   // both it and the clipping call, whose callback asks the index about each point
                   // by reference.
                   const TGshhsFile lakes = LoadGshhsLakes(s.paths.native(p.text("gshhs")), fb);
                   const LakeIndex index(lakes);
                   ClipDrainageAtLakes(s.paths.native(p.text("input")), s.paths.native(p.text("output")),
                                       [&index](float x, float y) { return index.contains(x, y); }, fb);
                 }, {}, "clip river lines to the GSHHS lakes and ponds"});
  const std::string popDir = "E:\\WIP\\SrtmDev\\NASA Global Land Use Datasets\\";
  ops.push_back({"population-density", "btnPopulationDensityClick", "Convert .txt", kDcwTab, "Population density",
                 {{"input", ParamKind::Path, popDir + "HUMAN POPULATION DENSITY\\POP1X1.1984.txt", "", "the density text grid"},
                  {"output", ParamKind::Path, popDir + "PopulationDensity.bin", "", "the int32 grid written"}},
                 [](Session& s, const Params& p, Feedback& fb) {
                   ConvertPopulationDensity(s.paths.native(p.text("input")), s.paths.native(p.text("output")), fb);
                 }, {}, "convert a population density text grid into a binary grid"});
  return ops;
}

// The default line-file lies in the default out-dir of convert-world-e00, so the two commands can
// run one after the other without paths. Changing one default means changing the other.
std::vector<Operation> PolygonOperations() {
  return {
      {"lines-to-polys", "btnLinesToPolyClick", "Lines -> Polys", kWorldTab, "DCW e00 Converter",
       {{"line-file", ParamKind::Path, "h:\\wip\\SrtmDev\\DCW\\lonlat\\coast.line", "", "the world coastline file"},
        {"poly-file", ParamKind::Path, "h:\\wip\\SrtmDev\\DCW\\lonlat\\coast.poly", "", "the polygon file written"}},
       [](Session& s, const Params& p, Feedback& fb) {
         LinesToPolygons(s.paths.native(p.text("line-file")), s.paths.native(p.text("poly-file")), fb);
       }, {}, "join the lines of a line file into polygons"},
      {"places-lines-to-polygons", "btnPPLineToPolyClick", "Lines To Polygon", kDcwTab, "Populated places",
       {{"input", ParamKind::Path, "e:\\wip\\SrtmDev\\DCW\\cityLineAndPolygon.db", "", "the populated-place lines and areas"},
        {"output", ParamKind::Path, "e:\\wip\\SrtmDev\\DCW\\cityPolygon.db", "", "the city polygon file written"}},
       [](Session& s, const Params& p, Feedback& fb) {
         CityLinesToPolygons(s.paths.native(p.text("input")), s.paths.native(p.text("output")), fb);
       }, {}, "join populated-place lines into polygons"},
  };
}

// Pairs each command with its help text. The parameter names inside the texts are plain words that
// nothing checks, so they have to be kept in step with the declarations by hand.
std::vector<std::pair<std::string, std::string>> DcwFiles() {
  // Help wording, not a path that gets opened: it reads ExeDir + "theater\e00\" with the quotes
  // shown.
  const std::string tdf = "ExeDir + \"theater\\e00\\\"";
  const std::string xyz = "reads --files; writes --output, replaced once at the end";
  return {
      {"e00-folders-to-tdf", "reads the e00 files in the folders below --e00-path; writes the six tdf files in " + tdf +
                                 "; marks the projected points in the tdf grid"},
      {"e00-to-tdf", "reads --file; writes its coverage name + \".kel\" in " + tdf},
      {"convert-world-e00", "reads the e00 files in the folders below --dir; writes the six world files and their "
                            "\".txt\" companions in --out-dir"},
      {"objectives-csv", "reads \"airports.tdf\" and \"label.tdf\" in " + tdf + "; writes \"objectives.csv\" there"},
      {"xyz-drainage", xyz},
      {"xyz-railroads", xyz},
      {"xyz-utilities", xyz},
      {"xyz-roads", xyz},
      {"xyz-places-polygon", xyz},
      {"xyz-places-point", xyz},
      {"xyz-aeronautical", "reads --file; writes \"aeronautical.db\" beside it"},
      {"population-density", "reads --input; writes --output"},
      {"clip-drainage-gshhs", "reads the lakes and ponds of --gshhs and the lines of --input; writes --output"},
      {"lines-to-polys", "reads --line-file; writes --poly-file"},
      {"places-lines-to-polygons", "reads --input; writes --output"},
  };
}

}  // namespace

std::vector<Operation> DcwOperations() {
  std::vector<Operation> all;
  for (auto list : {E00Operations, XyzOperations, PolygonOperations})
    for (auto& op : list()) all.push_back(std::move(op));
  // Must follow the join, because DescribeFiles searches this list and throws std::logic_error for
  // a name it does not find. The reverse is not caught: an operation without an entry in DcwFiles
  // keeps an empty files text.
  DescribeFiles(all, DcwFiles());
  return all;
}

}  // namespace tessaret
