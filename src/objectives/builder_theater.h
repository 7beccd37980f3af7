// What the city and forest builders share: the session state they work on,
// the theater files they check and read, and the display of their marks.
#pragma once

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/view_state.h"
#include "core/viewer_hooks.h"
#include "objectives/objective_pools.h"

namespace tessaret {

struct BuilderSession {
  const Paths& paths;
  MeshState& mesh;
  TerrainTypes& terrainTypes;
  ViewState& view;
  ViewerHooks& viewer;
  Random& random;
  ObjectivePools& pools;
};

// Marks of the city grid besides the objective tile mark (1000).
inline constexpr uint16_t kCityTileMark = 2000;  // also the forest tile mark
inline constexpr uint16_t kSuburbTileMark = 2001;
inline constexpr uint16_t kSurroundTileMark = 2002;
inline constexpr uint16_t kVarietyTileMark = 2050;
inline constexpr uint16_t kRegionTileMark = 3000;

// The feature position of post (x, y) of an objective whose first post is
// (x0, y0), from an offset in feet, computed in extended precision from left
// to right; a 32-bit float as the lists hold it.
inline float FeatureFeetX(long double dx, int x, int x0) {
  return static_cast<float>(dx + static_cast<long double>(x - x0) * 3.28084L * 1000.0L);
}
inline float FeatureFeetY(long double dy, int y, int y0) {
  return static_cast<float>(dy + static_cast<long double>(y0 - y) * 3.28084L * 1000.0L);
}

// The thirteen files of a run (the level and offset files of TerrainDir and
// ExeDir + "terrain\terrain.datx") must exist; FileError names the first
// that does not.
void CheckBuilderFiles(const Paths& paths, Feedback& fb);

// Loads the texture list from ExeDir + "terrain\korea.bid" and the level-2
// texture ids (1024 x 1024, grid order) into the session's texture grid.
void LoadBuilderTextures(BuilderSession& s, Feedback& fb);

// The first three steps of a run: the files checked, the textures loaded and
// a new city grid with the objective tiles marked.
TCityGrid PrepareBuilderRun(BuilderSession& s, Feedback& fb);

// Copies the marks into the current elevation grid.
void CopyMarksToMesh(const TCityGrid& city, MeshState& mesh);
// Shows the marks: statistics 3000 and 0, a 1024-post grid, the viewer
// initialised with offsets 0, "Save 250m" enabled, the view redrawn.
void ShowBuilderMarks(BuilderSession& s);

}  // namespace tessaret
