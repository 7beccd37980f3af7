// The viewer's frame: the current elevation grid in false colours, thinned
// by the inverse magnification and shifted by the view offsets, with the
// theater frame, the tdf marks and the coast overlay.
#pragma once

#include <cstdint>

#include "core/mesh_state.h"
#include "core/view_state.h"
#include "platform/rgb_image.h"
#include "viewer/elevation_colour.h"

namespace tessaret {

inline constexpr int kViewWidth = 945, kViewHeight = 1105;
inline constexpr Rgb kFrameGreen{0, 255, 0}, kWhite{255, 255, 255}, kMarkRed{255, 0, 0};

// Whether post (gx, gy) lies in one of the four bands drawn around the
// theater square centred on (cx, cy): 4096 posts a side, or 8192 (size128).
bool InTheaterFrame(int64_t gx, int64_t gy, int64_t cx, int64_t cy, bool size128);

// RenderView: a 945 x 1105 frame. Screen pixel (i, j) shows post
// ((i - offsetX) m, (j - offsetY) m) when it lies inside GridWidth x
// GridHeight, coloured by the first rule that applies: theater frame
// (green), tdf mark 1 (white) or 2 and 3 (red) when ShowTdfGrid, else
// ElevationColour. With `overlay`, posts of the 4096 (or 8192) square that
// hold -20000 in OverlayGrid become white. Other pixels are black.
RgbImage RenderView(const MeshState& mesh, const ViewState& view, const Palette& palette);

// RenderByteView: the land-use byte grid the same way, without frame and
// overlay, then the caption, the offsets and "<fps> FPS" written in white at
// (0, 0), (0, 15) and (0, 30).
RgbImage RenderByteView(const MeshState& mesh, const ViewState& view, const Palette& palette, int framesPerSecond);

// The redraw that "Flip" and the timer do: RenderByteView when "Use Byte
// Buffer" is checked, else RenderView.
RgbImage RenderCurrentView(const MeshState& mesh, const ViewState& view, const Palette& palette,
                           int framesPerSecond);

}  // namespace tessaret
