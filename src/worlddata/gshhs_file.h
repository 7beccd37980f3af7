// The GSHHS shoreline file: little-endian records of a 40-byte header (id,
// n, level, west, east, south, north, area, version, greenwich, source) and
// n points of int32 micro-degrees, longitudes 0 .. 360 degrees.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "core/view_state.h"
#include "worlddata/gshhs_poly.h"
#include "worlddata/poly_image.h"

namespace tessaret {

constexpr int kGshhsHeaderBytes = 40;

// Longitude conversions of stored micro-degrees.
float ShiftedLongitude(int32_t microDegrees);   // seam at 190.6 degrees east
float StandardLongitude(int32_t microDegrees);  // (-180, 180]

// The world shoreline set (shifted frame): records 34 and 134 dropped, a
// closing point that repeats the first dropped, bounding boxes from the
// points, polygons sorted by level (4, 3, 2, 1) and within a level in
// reverse file order, Count 188604 with the tail empty (a file of more
// records grows the set). Clears `view.TdfGrid` to 1202 x 1202 and resets
// the view offsets. Every stored record is drawn on `image` when given.
// FileError naming the record and its offset for a record cut short or a
// point count that the rest of the file cannot hold; nothing is changed then.
TGshhsFile LoadGshhsShorelines(const std::filesystem::path& path, ViewState& view, Feedback& fb,
                               PolyImage* image = nullptr);

// Only the lakes and ponds (levels 2 and 4), standard frame, no boxes.
TGshhsFile LoadGshhsLakes(const std::filesystem::path& path, Feedback& fb);

}  // namespace tessaret
