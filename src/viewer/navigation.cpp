#include "viewer/navigation.h"

#include <algorithm>
#include <cstdint>

namespace tessaret {

namespace {

// Adds a step, held at kNavigationLimit: any number of ticks of any step
// keeps the offsets and the centre within int (and far beyond any grid).
void Move(int& value, int64_t by) {
  value = int(std::clamp<int64_t>(int64_t(value) + by, -kNavigationLimit, kNavigationLimit));
}

}  // namespace

bool NavigationTick(const Navigation& held, int s, ViewState& view, MeshState& mesh) {
  if (held.up) Move(view.offsetY, s);
  if (held.down) Move(view.offsetY, -int64_t(s));
  if (held.left) Move(view.offsetX, s);
  if (held.right) Move(view.offsetX, -int64_t(s));
  if (held.centreUp) Move(mesh.TheaterCenterPosY, -int64_t(s));
  if (held.centreDown) Move(mesh.TheaterCenterPosY, s);
  if (held.centreLeft) Move(mesh.TheaterCenterPosX, -int64_t(s));
  if (held.centreRight) Move(mesh.TheaterCenterPosX, s);
  return held.any();
}

}  // namespace tessaret
