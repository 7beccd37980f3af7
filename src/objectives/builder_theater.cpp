/*
 * Frames a builder run on one shared session. PrepareBuilderRun checks the files first, so a
 * missing one stops the run before the session's textures are touched, then loads the textures and
 * returns a fresh grid with the objective tiles marked. The caller adds its own marks to that
 * grid, copies them into the mesh and then shows them; the copy has to come first because the
 * viewer is handed the mesh, not the grid.
 */
#include "objectives/builder_theater.h"

#include <string>

#include "core/errors.h"
#include "core/file_io.h"
#include "objectives/objective_tiles.h"
#include "terrain_files/level_files.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

void CheckBuilderFiles(const Paths& paths, Feedback& fb) {
  std::vector<std::string> names;
  for (int k = 0; k < 6; ++k) names.push_back(paths.TerrainDir + "THEATER.L" + std::to_string(k));
  for (int k = 0; k < 6; ++k) names.push_back(paths.TerrainDir + "THEATER.O" + std::to_string(k));
  names.push_back(paths.ExeDir + "terrain\\terrain.datx");
  fb.log("AssignFile...");
  fb.log("Reset...");
  for (const std::string& name : names) {
    try {
      // The size is discarded; the call is made for its FileError, which is rethrown with the
      // unconverted path, as built above.
      FileSizeOf(paths.native(name));
    } catch (const FileError& e) {
      throw FileError(e.action(), name, e.reason());
    }
  }
  fb.log("FileSize...");
}

void LoadBuilderTextures(BuilderSession& s, Feedback& fb) {
  fb.status("Loading terrain types...");
  LoadTextureList(s.terrainTypes, s.paths.native(s.paths.ExeDir + "terrain\\korea.bid"), fb);
  s.terrainTypes.grid = ReadLevelTextures(s.paths.native(s.paths.TerrainDir + "THEATER.L2"),
                                          s.paths.native(s.paths.TerrainDir + "THEATER.O2"), kBuilderSide, fb);
  fb.overallStep();
}

TCityGrid PrepareBuilderRun(BuilderSession& s, Feedback& fb) {
  CheckBuilderFiles(s.paths, fb);
  LoadBuilderTextures(s, fb);
  TCityGrid city(kBuilderSide, kBuilderSide, 0);
  fb.status("Marking objective tiles...");
  MarkObjectiveTiles(s.paths, city, fb);
  return city;
}

void CopyMarksToMesh(const TCityGrid& city, MeshState& mesh) {
  mesh.grid.resize(city.width(), city.height());
  const auto from = city.values();
  auto to = mesh.grid.values();
  // The largest mark constant is 3000, so the cast to int16_t loses nothing.
  for (std::size_t i = 0; i < from.size(); ++i) to[i] = static_cast<int16_t>(from[i]);
}

void ShowBuilderMarks(BuilderSession& s) {
  s.mesh.HighestElevation = 3000;
  s.mesh.LowestElevation = 0;
  s.mesh.GridWidth = s.mesh.GridHeight = kBuilderSide;
  s.viewer.meshLoaded(s.mesh);
  s.view.offsetX = s.view.offsetY = 0;
  s.mesh.save250Enabled = true;
  s.viewer.render(s.mesh);
}

}  // namespace tessaret
