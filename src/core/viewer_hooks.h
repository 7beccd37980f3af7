// What the mesh loaders and projections ask of the viewer. The viewer fills
// this in; without a viewer (tests, the installer) nothing is drawn.
#pragma once

#include <filesystem>

namespace tessaret {

struct MeshState;

class ViewerHooks {
 public:
  virtual ~ViewerHooks() = default;
  // The viewer part of AfterMeshLoaded: viewer initialised, offsets 0, timer on.
  virtual void meshLoaded(const MeshState&) {}
  // RenderView: redraw of the view.
  virtual void render(const MeshState&) {}
  // A picture to show in the window's header picture (a level's JPEG).
  virtual void showPicture(const std::filesystem::path&) {}
};

}  // namespace tessaret
