// The zar2aredoda method: an 8192 x 8192 square of 2048 km side sampled from
// full-resolution tiles by walking parallels of latitude. Each output row is
// one parallel, 2048 km long at the north and the south edge alike, its span
// in degrees changing linearly from the north edge to the south edge.
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/viewer_hooks.h"
#include "srtm/projection.h"

namespace tessaret {

constexpr double kZarEarthRadiusKm = 6366.763;

struct GeoPoint {
  double lat = 0, lon = 0;
};

// The square about a centre: half height in degrees and the four corners.
struct SquareCorners {
  double halfHeight = 0;
  GeoPoint nw, ne, sw, se;
};
SquareCorners SquareAbout(double centreLat, double centreLon, double sideKm);
// The same in 32-bit floats, as "Estimate size" computes it.
SquareCorners SquareAboutSingle(double centreLat, double centreLon, double sideKm);

struct Zar2aredodaSettings {
  double centreLat = 34.8;   // edProjCenterLat
  double centreLon = -7.77;  // edProjCenterLon
  std::string overlayLevel = "F:\\downloads\\globe\\spain\\terrain\\theater.l0";
  std::string overlayOffsets = "F:\\downloads\\globe\\spain\\terrain\\theater.O0";
  int size = 8192;       // posts per side
  double sideKm = 2048;  // side of the square
  NumberFormat numbers;
};

// Fills the current grid with the square; its overlay is always built (the
// operation checks the "overlay" and "128" boxes). The projection origin
// and the theater centre are not changed.
void Zar2aredoda(MeshState& mesh, const Zar2aredodaSettings& settings, const Paths& paths,
                 const OverlayBuilder& overlay, ViewerHooks& viewer, Feedback& fb);

// "Estimate size": logs the square of 1023.002 km about the centre; no state
// changes.
void EstimateSize(double centreLat, double centreLon, Feedback& fb, NumberFormat numbers = {});

}  // namespace tessaret
