// The closing sequence of every mesh loader and projection.
#pragma once

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/viewer_hooks.h"

namespace tessaret {

// Logs "Rendering...", lets the viewer initialise itself (offsets 0, timer
// on), enables "Save 250m" and redraws.
void AfterMeshLoaded(MeshState& mesh, ViewerHooks& viewer, Feedback& fb);

}  // namespace tessaret
