// Developer fixes of existing level files in place: recomputing the normal
// bytes of a level from its own elevations, and setting every texture id of
// a level to one value.
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/paths.h"

namespace tessaret {

// Recomputes the normal bytes of TerrainDir + "THEATER.L" + level (n posts
// per side) from its own elevations and writes them back; texture ids and
// band codes stay, elevations are written back unchanged. Afterwards the
// current elevation grid is the level's elevations in file order, GridWidth
// and GridHeight are n, and the statistics are those of the read.
void NormalFix(MeshState& mesh, const Paths& paths, int n, const std::string& level, Feedback& fb);

// "Fix Normals": NormalFix of the six levels of the 4096 theater, 0 to 5.
void FixNormals(MeshState& mesh, const Paths& paths, Feedback& fb);

// Sets the texture id of every post of TerrainDir + "THEATER.L" + level to
// 2 (n posts per side); nothing else of the records changes. GridWidth and
// GridHeight become n.
void SetLevelTexture(MeshState& mesh, const Paths& paths, int n, const std::string& level, Feedback& fb);

}  // namespace tessaret
