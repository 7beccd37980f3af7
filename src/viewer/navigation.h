// The viewer's frame timer: the eight navigation panels scroll the view or
// move the theater centre while they are held.
#pragma once

#include "core/mesh_state.h"
#include "core/view_state.h"

namespace tessaret {

// One flag per panel, set while the mouse button is held on it.
struct Navigation {
  bool up = false, down = false, left = false, right = false;  // "Navigation" (PNL_up … PNL_right)
  bool centreUp = false, centreDown = false, centreLeft = false, centreRight = false;  // "Theater Center" (Panel2, Panel3, Panel1, Panel4)
  bool any() const { return up || down || left || right || centreUp || centreDown || centreLeft || centreRight; }
};

// One tick (DXTimerTimer) with step s: Up raises ViewOffsetY by s, Down
// lowers it, Left raises ViewOffsetX, Right lowers it; the theater centre
// panels move TheaterCenterPosY up (-s) and down (+s), TheaterCenterPosX
// left (-s) and right (+s), each held within +-kNavigationLimit. True when
// anything moved (the caller redraws).
inline constexpr int kNavigationLimit = 1 << 30;
bool NavigationTick(const Navigation& held, int step, ViewState& view, MeshState& mesh);

}  // namespace tessaret
