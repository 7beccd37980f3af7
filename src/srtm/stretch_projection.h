// "X-Project Area": the older projection without a map projection. The
// thinned area fills the current grid directly, its voids are filled, and
// rows and columns are stretched about a fixed centre by the ratio of the
// north-south post spacing (92.8 m) to the east-west spacing at each row's
// latitude.
#pragma once

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/viewer_hooks.h"
#include "srtm/projection.h"
#include "srtm/tile_area.h"

namespace tessaret {

struct StretchSettings {
  AreaBox box;
  int centreX = 9120;
  int centreY = 4080;
  bool overlay = false;
  bool size128 = false;
  std::string overlayLevel = "f:\\theater\\terrain\\theater.l0";
  std::string overlayOffsets = "f:\\theater\\terrain\\theater.O0";
};

// A post at distance d from the centre takes the value of the post at
// distance round(92.8 / ColumnSpacingAt(lat) x d) when that lies inside
// the grid, lat being the latitude of the post's row (north + 1 - row/480);
// first along every row, then along every column. Rows whose latitude lies
// outside 30 .. 70 degrees stay as they are.
void StretchProjectArea(MeshState& mesh, const StretchSettings& settings, const Paths& paths,
                        const OverlayBuilder& overlay, ViewerHooks& viewer, Feedback& fb);

}  // namespace tessaret
