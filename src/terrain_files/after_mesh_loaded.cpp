/*
 * Hands a mesh to the viewer's load hook, then sets save250Enabled before drawing it.
 */
#include "terrain_files/after_mesh_loaded.h"

namespace tessaret {

void AfterMeshLoaded(MeshState& mesh, ViewerHooks& viewer, Feedback& fb) {
  fb.log("Rendering...");
  viewer.meshLoaded(mesh);
  mesh.save250Enabled = true;
  viewer.render(mesh);
}

}  // namespace tessaret
