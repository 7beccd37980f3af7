/*
 * Repairs a folder of elevation tiles one after another. Each tile is void-filled into a temporary
 * copy, read back, given its lakes and then its sea, written to the fixed folder and only then
 * moved out of the input folder, so an exception before the move leaves the input where a later
 * run finds it. The shoreline set, the lake ini and the tools are set up once and shared by the
 * tiles.
 */
#include "worlddata/srtm3_fix_batch.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "srtm/srtm3_file.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/srtm3_sea_fix.h"
#include "worlddata/void_fill.h"

namespace tessaret {

namespace {

// An empty folder stays empty, since a lone backslash would point at the root.
std::string WithBackslash(const std::string& dir) {
  return dir.empty() || dir.back() == '\\' || dir.back() == '/' ? dir : dir + "\\";
}

// The void-filled tile in the "data filled" folder: by "interpolate.exe"
// when it lies in the "bin" folder, else by our own fill.
void FillTile(const std::string& in, const std::string& out, const Paths& paths, const RunExternal& runExternal,
              Feedback& fb) {
  const std::string bin = paths.ExeDir + "bin";
  if (FileExists(paths.native(bin + "\\interpolate.exe")) && runExternal) {
    runExternal("interpolate.exe", {paths.windows(paths.native(in)), paths.windows(paths.native(out))}, bin);
    return;
  }
  TSrtm3File tile;
  ReadSrtm3File(paths.native(in), tile, fb);
  const VoidFillResult r = FillVoids(tile.data);
  // The voids are filled in place, so the same tile object is written out afterwards.
  fb.log("void fill: " + std::to_string(r.filled) + " of " + std::to_string(r.voids) + " voids filled");
  WriteSrtm3File(paths.native(out), tile, fb);
}

}  // namespace

// Hands back the argument itself, so the caller's string must outlive the reference.
const std::string& ListedName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    throw UsageError("the listed name \"" + name + "\" is no plain file name; it is not used");
  return name;
}

IniFile LoadLakeIniOrAbort(const Paths& paths, const std::string& lakeIni, Feedback& fb) {
  try {
    return IniFile::Load(paths.native(lakeIni));
  } catch (const FileError&) {
    fb.message("Unable to open the lake elevations ini file! (" + paths.shown(lakeIni) + ")", "");
    throw SilentAbort();
  }
}

SeaFixTools BatchSeaFixTools(const TGshhsFile& set, MeshState& mesh, ViewState& view,
                             const std::function<void()>& refresh, Feedback& fb) {
  // The tools hold pointers to the set, the view, the mesh and the feedback, so all of these must
  // outlive them.
  SeaFixTools tools;
  tools.set = &set;
  tools.fb = &fb;
  tools.tdf = &view.TdfGrid;
  tools.showTdfGrid = &view.ShowTdfGrid;
  tools.viewGrid = &mesh.grid;
  tools.refresh = refresh;
  return tools;
}

Srtm3FixBatchResult Srtm3FixBatch(const Srtm3FixBatchSettings& settings, const Paths& paths, MeshState& mesh,
                                  ViewState& view, const RunExternal& runExternal, const std::function<void()>& refresh,
                                  Feedback& fb) {
  Srtm3FixBatchResult result;
  const auto iniPath = paths.native(settings.lakeIni);
  // FixLakes records newly found elevations in this one object, so a lake that reaches into a
  // later tile gets the same height there.
  IniFile ini = LoadLakeIniOrAbort(paths, settings.lakeIni, fb);
  TGshhsFile set = LoadGshhsShorelines(paths.native(settings.shorelines), view, fb);
  const auto names = ListFiles(paths.native(settings.inputDir), "*.hgt");
  fb.log("Found " + std::to_string(names.size()) + " files in " + settings.inputDir);

  SeaFixTools tools = BatchSeaFixTools(set, mesh, view, refresh, fb);
  tools.threads = settings.threads;
  if (settings.writeLakePolys) tools.lakeDump = paths.native(settings.lakeDump);

  const std::string input = WithBackslash(settings.inputDir);
  for (const std::string& listed : names) {
    const std::string& name = ListedName(listed);
    fb.log("current file: " + name);
    view.caption = name;
    const std::string filled = WithBackslash(settings.filledDir) + name;
    FillTile(input + name, filled, paths, runExternal, fb);
    TSrtm3File tile;
    if (!ReadSrtm3File(paths.native(filled), tile, fb)) {
      // Its corner is unknown: the tile is left as it is and the program
      // ends once the operation returns.
      result.misnamed = true;
      DeleteFileAt(paths.native(filled));
      break;
    }
    // Lakes come first because their heights are taken from shore samples, which FixSea would
    // already have set to 0 or raised to 1.
    FixLakes(tile, ini, iniPath, tools);
    FixSea(tile, tools);
    WriteSrtm3File(paths.native(WithBackslash(settings.fixedDir) + name), tile, fb);
    FreeSrtm3File(tile);
    DeleteFileAt(paths.native(filled));
    CreateFolder(paths.native(input + "done"));
    MoveFileTo(paths.native(input + name), paths.native(input + "done\\" + name));
    // Written after each tile, so the file covers the finished tiles even if a later one throws.
    WriteLines(paths.native(paths.ExeDir + "SrtmFixLog.txt"), fb.logHistory());
    fb.log("");
    ++result.tiles;
  }
  if (refresh) refresh();
  return result;
}

}  // namespace tessaret
