// What the viewer shows and how.
#pragma once

#include <string>

#include "core/grids.h"

namespace tessaret {

struct ViewState {
  int offsetX = 0;           // ViewOffsetX: screen pixel of post (0, 0)
  int offsetY = 0;           // ViewOffsetY
  int magnification = 4;     // ED_mag: one screen pixel per m posts
  int step = 1000;           // LED_step: pixels or posts per navigation tick
  bool overlay = false;
  bool size128 = false;      // the "128" box: an 8192-post theater square
  bool srtmArea = false;     // CHB_srtmarea: "Save image" leaves the coast overlay out
  bool useByteBuffer = false;  // ChbUseByteBuffer: draw the land-use byte grid
  bool initialized = false;  // the drawing surface ("Initialize")
  bool timerEnabled = false; // DXTimer
  TSrtmGrid OverlayGrid;  // coast marks of a level 0, drawn when `overlay` is on
  TTdfGrid TdfGrid;
  bool ShowTdfGrid = false;
  Grid<uint8_t> byteGrid;  // the land-use byte grid
  std::string caption;
};

}  // namespace tessaret
