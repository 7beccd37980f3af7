// Shoreline polygons in memory: one polygon record and a set of them.
// Coordinates are 32-bit floats in degrees (x longitude, y latitude), in the
// shifted frame (x = longitude - 10.6, seam at 190.6 degrees east) for the
// world shoreline set, or the standard frame for the lake set.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaret {

struct GshhsPoint {
  float x = 0;
  float y = 0;
  bool operator==(const GshhsPoint&) const = default;
};

// Level 1 land, 2 lake, 3 island in a lake, 4 pond on such an island, 0 empty.
struct TGshhsPoly {
  int32_t Id = 0;
  int32_t NumPoints = 0;
  int32_t Level = 0;
  float West = 0, East = 0, South = 0, North = 0;
  float Area = 0;  // km²
  int32_t Version = 0;
  int16_t Greenwich = 0;
  int16_t Source = 0;
  std::vector<GshhsPoint> Points;  // closed implicitly
};

struct TGshhsFile {
  int32_t Count = 0;
  std::vector<TGshhsPoly> Polys;
};

// Room of the world shoreline set: its Count is always this.
constexpr int32_t kGshhsSetRoom = 188604;
// Offset of the shifted frame, degrees.
constexpr double kShiftedFrameOffset = 10.6;

}  // namespace tessaret
