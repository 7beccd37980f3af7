// Workbench operations of this subsystem: DCW vector data, e00 files and
// xyz exports, and the joining of lines into polygons.
#include <filesystem>

#include "core/errors.h"
#include "dcw/e00_conversion.h"
#include "dcw/e00_tdf.h"
#include "installer/session.h"
#include "workbench/operation_table.h"

namespace tessaret {

namespace {

constexpr const char* kObjectivesTab = "Objectives";
constexpr const char* kWorldTab = "World SRTM Editor";
constexpr const char* kDirectXTab = "DirectX";

std::vector<ParamDecl> TdfParams(bool withFolder) {
  std::vector<ParamDecl> params;
  if (withFolder)
    params.push_back({"e00-path", ParamKind::Path, "", "ED_e00path", "root folder; the e00 files in its subfolders are converted"});
  else
    params.push_back({"file", ParamKind::Path, "", "OpenDialog_Encode", "the e00 file to convert (asked for when not given)"});
  params.push_back({"cleanup", ParamKind::Flag, "false", "CB_e00cleanup",
                    "Clean up e00s before conversion (must be done on first run)"});
  params.push_back({"project", ParamKind::Flag, "true", "CB_e00project", "Project e00s"});
  params.push_back({"center-lon", ParamKind::Integer, "-114", "ED_center_lon", "projection centre longitude, whole degrees"});
  params.push_back({"center-lat", ParamKind::Integer, "39", "ED_center_lat", "projection centre latitude, whole degrees"});
  params.push_back({"size128", ParamKind::Flag, "false", "CB_128", "8192-post theater"});
  return params;
}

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
  if (p.text("e00-path").empty()) throw UsageError("give the root folder of the e00 files: --e00-path=DIR");
  ConvertE00FoldersToTdf(s.paths.native(p.text("e00-path")), TdfSettingsOf(p), s.mesh, s.view, s.paths, fb);
  s.viewer->render(s.mesh);
}

void SingleToTdfOp(Session& s, const Params& p, Feedback& fb) {
  RequireMeshIdle(s);
  std::string picked = p.text("file");
  if (picked.empty()) {
    const auto chosen = fb.chooseFile({"Single e00 to tdf", "e00|*.e00", s.paths.ExeDir, "file"});
    if (!chosen) throw SilentAbort();
    picked = *chosen;
  }
  ConvertSingleE00ToTdf(s.paths.native(picked), TdfSettingsOf(p), s.mesh, s.view, s.paths, fb);
  s.viewer->render(s.mesh);
}

std::vector<Operation> E00Operations() {
  return {
      {"e00-folders-to-tdf", "Button5Click", "e00 from folders to tdf", kObjectivesTab, "", TdfParams(true),
       FoldersToTdfOp},
      {"e00-to-tdf", "Button6Click", "Single e00 to tdf", kObjectivesTab, "", TdfParams(false), SingleToTdfOp},
      {"convert-world-e00", "btnConvertWorldE00Click", "Convert", kWorldTab, "DCW e00 Converter",
       {{"dir", ParamKind::Path, "h:\\wip\\SrtmDev\\DCW\\e00\\World", "edDirWorldE00",
         "root folder; the e00 files in its subfolders are converted"},
        {"fix", ParamKind::Flag, "false", "cbFixE00", "Fix e00 files (do on first run)"},
        {"out-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\DCW\\lonlat\\", "", "folder of the world line and point files"}},
       [](Session& s, const Params& p, Feedback& fb) {
         ConvertWorldE00(s.paths.native(p.text("dir")), s.paths.native(p.text("out-dir")), p.flag("fix"),
                         s.numberFormat, fb);
       }},
      {"objectives-csv", "btnObjCsvClick", "Create objectives csv", kDirectXTab, "Theater Creation", {},
       [](Session& s, const Params&, Feedback& fb) { CreateObjectivesCsv(s.paths, fb); }},
  };
}

}  // namespace

std::vector<Operation> DcwOperations() {
  std::vector<Operation> all;
  for (auto list : {E00Operations})
    for (auto& op : list()) all.push_back(std::move(op));
  return all;
}

}  // namespace tessaret
