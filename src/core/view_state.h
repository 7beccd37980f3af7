// What the viewer shows and how.
#pragma once

#include <string>

#include "core/grids.h"

namespace tessaret {

struct ViewState {
  int offsetX = 0;
  int offsetY = 0;
  int magnification = 1;
  bool overlay = false;
  TSrtmGrid OverlayGrid;  // coast marks of a level 0, drawn when `overlay` is on
  TTdfGrid TdfGrid;
  bool ShowTdfGrid = false;
  std::string caption;
};

}  // namespace tessaret
