// Meshes made without a map projection: the 250 m mesh cut straight from
// latitude/longitude tiles ("Create 250m") and the import of an area
// exported by an outside terrain program ("Open 3DEM area", "korea.bin").
#pragma once

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/viewer_hooks.h"
#include "srtm/hgt_thinning.h"
#include "srtm/tile_area.h"

namespace tessaret {

// Thins `source` (columns and rows 0 .. 5 pairs - 1 used) into `target`
// rows 2q, 2q + 1 and columns 2p, 2p + 1 for p < columnPairs, q < rowPairs.
void ThinGrid(ThinningForm form, const TSrtmGrid& source, int columnPairs, int rowPairs, TSrtmGrid& target,
              VoidRule rule = VoidRule::AsNumber);

// "Create 250m": the tiles of the box at full resolution, thinned (mesh
// form, averages of the valid posts only) to (480 w + 1) x (480 h + 1) posts
// and written as "theater\theater.250" of 479 w x 479 h posts; a closing
// line counts the missing tiles. The current grid and the viewer are not
// touched. UsageError before anything is allocated when the box is too
// large or lies beyond the globe, or when no tile of it is found.
void Create250mMesh(const LetterBox& box, const MeshState& mesh, const Paths& paths, Feedback& fb);

// "Open 3DEM area": ExeDir + "korea.bin", h rows of w little-endian samples,
// southernmost first, becomes the current grid; its thinned form is written
// as "theater\theater.250". UsageError before allocating when the file does
// not hold exactly w x h samples.
void Open3demArea(MeshState& mesh, int w, int h, const Paths& paths, ViewerHooks& viewer, Feedback& fb);

}  // namespace tessaret
