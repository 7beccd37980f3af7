// "Interpolate": a simple horizontal repair of voids in the current grid.
#pragma once

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/viewer_hooks.h"

namespace tessaret {

// Every negative post of GridWidth x GridHeight becomes the mean (integer
// division) of the nearest value >= 0 to its west and to its east along
// its row, 0 standing for a side without one. Columns are visited west to
// east, so posts repaired earlier count as found. Redraws the viewer.
void InterpolateVoids(MeshState& mesh, ViewerHooks& viewer, Feedback& fb);

}  // namespace tessaret
