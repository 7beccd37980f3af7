/*
 * Adds or subtracts one timer step on the view offsets or the theater centre for each held panel,
 * so opposite panels held together cancel out.
 */
#include "viewer/navigation.h"

namespace tessaret {

bool NavigationTick(const Navigation& held, int s, ViewState& view, MeshState& mesh) {
  if (held.up) view.offsetY += s;
  if (held.down) view.offsetY -= s;
  if (held.left) view.offsetX += s;
  if (held.right) view.offsetX -= s;
  if (held.centreUp) mesh.TheaterCenterPosY -= s;
  if (held.centreDown) mesh.TheaterCenterPosY += s;
  if (held.centreLeft) mesh.TheaterCenterPosX -= s;
  if (held.centreRight) mesh.TheaterCenterPosX += s;
  return held.any();
}

}  // namespace tessaret
