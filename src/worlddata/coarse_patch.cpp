/*
 * Fills negative samples of SRTM-3 tiles from coarser 30 arc-second tiles, and runs the batch that
 * repairs lakes and sea in the coarse tiles themselves. Each path reads a tile, shows the coarse
 * one in the viewer, changes the tile in memory and writes the result to another folder. The
 * batches then move the source away, so a folder holds what is still to be done and a stopped run
 * can be resumed. A misnamed tile ends a batch early, with the count of tiles finished so far.
 */
#include "worlddata/coarse_patch.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "worlddata/coarse_grid_files.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/srtm3_fix_batch.h"
#include "worlddata/srtm3_sea_fix.h"

namespace tessaret {

namespace {

// An empty folder stays empty, so that the joined path remains a bare name and does not turn into
// one starting at the root.
std::string WithBackslash(const std::string& dir) {
  return dir.empty() || dir.back() == '\\' || dir.back() == '/' ? dir : dir + "\\";
}

// The name with its last three characters replaced ("N34E126.hgt" -> "N34E126.glb").
std::string WithExtension(const std::string& name, const std::string& three) {
  return name.size() < 3 ? name + three : name.substr(0, name.size() - 3) + three;
}

void LogPatchSize(Feedback& fb) {
  fb.log("height " + std::to_string(kCoarseTileSize));
  fb.log("width " + std::to_string(kCoarseTileSize));
}

}  // namespace

int PatchWithCoarseTile(TSrtm3File& srtm3, const TSrtm3File& coarse) {
  int patched = 0;
  // One coarse sample spans ten fine ones, so coarse (3, 7) goes to column 30, row 70, and the
  // last index 119 reaches 1190. The samples between these points are not touched.
  for (int j = 0; j < kCoarseTileSize && j < coarse.data.width(); ++j)
    for (int i = 0; i < kCoarseTileSize && i < coarse.data.height(); ++i) {
      int16_t& v = srtm3.data.at(10 * j, 10 * i);
      // Covers voids as well as real heights below zero. The coarse value is taken and counted
      // even if it is negative itself.
      if (v < 0) {
        v = coarse.data[j][i];
        ++patched;
      }
    }
  return patched;
}

CoarseBatchResult Srtm30FixBatch(const Srtm30FixSettings& s, const Paths& paths, MeshState& mesh, ViewState& view,
                                 const std::function<void()>& refresh, Feedback& fb) {
  CoarseBatchResult result;
  const auto iniPath = paths.native(s.lakeIni);
  IniFile ini = LoadLakeIniOrAbort(paths, s.lakeIni, fb);
  TGshhsFile set = LoadGshhsShorelines(paths.native(s.shorelines), view, fb);
  // Listed once before the loop, so moving files out of the folder does not disturb the iteration.
  const auto names = ListFiles(paths.native(s.tilesDir), "*.s30");
  fb.log("Found " + std::to_string(names.size()) + " files in " + s.tilesDir);
  SeaFixTools tools = BatchSeaFixTools(set, mesh, view, refresh, fb);
  for (const std::string& listed : names) {
    const std::string& name = ListedName(listed);
    fb.log("current file: " + name);
    view.caption = name;
    TSmallSrtm30File tile;
    if (!ReadCoarseGrid(CoarseGrid::SmallSrtm30, paths.native(WithBackslash(s.tilesDir) + name), tile, fb)) {
      result.misnamed = true;  // its corner is unknown: left as it is
      break;
    }
    ShowCoarseGrid(CoarseGrid::SmallSrtm30, tile, mesh, fb);
    FixLakes(tile, ini, iniPath, tools, TileKind::Srtm30);
    FixSea(tile, tools, TileKind::Srtm30);
    // Written before the source is moved: if writing throws, the source is still in the tiles
    // folder for the next run.
    WriteSmallSrtm30File(paths.native(WithBackslash(s.fixedDir) + name), tile, fb);
    CreateFolder(paths.native(s.testDir));
    MoveFileTo(paths.native(WithBackslash(s.tilesDir) + name), paths.native(WithBackslash(s.testDir) + name));
    // Written after each tile, so the log of the finished tiles is on disk even if a later tile
    // throws.
    WriteLines(paths.native(paths.ExeDir + "Srtm30FixLog.txt"), fb.logHistory());
    fb.log("");
    ++result.tiles;
  }
  return result;
}

bool PatchSrtm3WithGlobe(const std::string& srtm3Path, const std::string& globeDir, const std::string& mergedDir,
                         const Paths& paths, MeshState& mesh, ViewState& view, Feedback& fb) {
  view.caption = srtm3Path;
  const auto native = paths.native(srtm3Path);
  const std::string name = native.filename().string();
  TSmallGlobeFile globe;
  // The result can be ignored because the name check applies to small SRTM30 tiles only; for GLOBE
  // tiles the reader returns true.
  ReadCoarseGrid(CoarseGrid::SmallGlobe, paths.native(WithBackslash(globeDir) + WithExtension(name, "glb")), globe, fb);
  ShowCoarseGrid(CoarseGrid::SmallGlobe, globe, mesh, fb);
  TSrtm3File tile;
  const bool named = ReadSrtm3File(native, tile, fb);
  LogPatchSize(fb);
  PatchWithCoarseTile(tile, globe);
  WriteSrtm3File(paths.native(WithBackslash(mergedDir) + name), tile, fb);
  // A false result reports the SRTM-3 name only; the patched tile has been written all the same.
  return named;
}

CoarseBatchResult PatchSrtm3WithSrtm30(const std::string& folder, const std::string& srtm30Dir, const Paths& paths,
                                       MeshState& mesh, ViewState& view, Feedback& fb) {
  CoarseBatchResult result;
  const auto names = ListFiles(paths.native(folder), "*.hgt");
  fb.log("Found " + std::to_string(names.size()) + " files in " + folder);
  const std::string dir = WithBackslash(folder);
  for (const std::string& listed : names) {
    const std::string& name = ListedName(listed);
    fb.log("current file: " + name);
    view.caption = name;
    TSmallSrtm30File coarse;
    // The result is ignored, since patching uses the samples and not the corner. The stem is that
    // of the SRTM-3 tile, whose own read below decides about misnaming.
    ReadCoarseGrid(CoarseGrid::SmallSrtm30, paths.native(WithBackslash(srtm30Dir) + WithExtension(name, "s30")), coarse,
                   fb);
    // Does not alter the samples used for the patch, as negative values are zeroed for the large
    // grids only.
    ShowCoarseGrid(CoarseGrid::SmallSrtm30, coarse, mesh, fb);
    TSrtm3File tile;
    // Stops before anything is written or moved, so the misnamed tile stays in the folder.
    if (!ReadSrtm3File(paths.native(dir + name), tile, fb)) {
      result.misnamed = true;
      break;
    }
    LogPatchSize(fb);
    PatchWithCoarseTile(tile, coarse);
    WriteSrtm3File(paths.native(dir + "fixed\\" + name), tile, fb);
    CreateFolder(paths.native(dir + "done"));
    MoveFileTo(paths.native(dir + name), paths.native(dir + "done\\" + name));
    ++result.tiles;
  }
  return result;
}

}  // namespace tessaret
