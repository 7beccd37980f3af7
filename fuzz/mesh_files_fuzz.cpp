// The 250 m mesh loaders on a mesh file taken from the input: Load
// projected, Load 250m, Load selection (4096) and Load interpolated (4096).
// A load that fails must leave the mesh in use as it was.
#include <cstdlib>

#include "core/null_feedback.h"
#include "core/viewer_hooks.h"
#include "fuzz_input.h"
#include "terrain_files/mesh_files.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const int which = in.byte() % 4;
  MeshLoadOptions options;
  options.upsideDown = in.byte() & 1;
  const auto dir = fuzz::FreshFolder();
  Paths paths;
  paths.ExeDir = dir.string() + "/";
  const std::string names[] = {kTheater250File, kTheater250File, SelectionFile(4096), InterpolatedFile(4096)};
  fuzz::WriteFile(paths.native(paths.ExeDir + names[which]), in.rest());
  MeshState mesh;
  mesh.grid.resize(2, 2, 7);
  mesh.GridWidth = mesh.GridHeight = 2;
  NullFeedback fb;
  ViewerHooks viewer;
  bool loaded = false;
  fuzz::Expect([&] {
    switch (which) {
      case 0: LoadProjected(mesh, options, paths, viewer, fb); break;
      case 1: LoadMesh250(mesh, options, paths, viewer, fb); break;
      case 2: LoadSelection(mesh, 4096, options, paths, viewer, fb); break;
      default: LoadInterpolated(mesh, 4096, paths, viewer, fb); break;
    }
    loaded = true;
  });
  if (!loaded && (mesh.grid.width() != 2 || mesh.grid[0][0] != 7 || mesh.GridWidth != 2)) std::abort();
  return 0;
}
