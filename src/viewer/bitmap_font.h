// A small 5 x 7 pixel font for the texts the viewer writes into its frame
// (caption, offsets, frame rate). Letters are drawn in capitals; characters
// the font lacks are left blank.
#pragma once

#include <string>

#include "platform/rgb_image.h"
#include "viewer/elevation_colour.h"

namespace tessaret {

inline constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kGlyphAdvance = 6;

// Draws `text` with its top left corner at (x, y); only the glyphs' pixels
// are set (a clear background), pixels outside the image are skipped.
void DrawText(RgbImage& image, int x, int y, const std::string& text, Rgb colour);

}  // namespace tessaret
