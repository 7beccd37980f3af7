// The coast overlay that the viewer draws over the elevation grid, built
// from a theater's level 0: -20000 marks a coast post (16 ... 99 ft), -10000
// any other post.
#pragma once

#include <filesystem>

#include "core/feedback.h"
#include "core/grids.h"

namespace tessaret {

inline constexpr int16_t kOverlayCoast = -20000;
inline constexpr int16_t kOverlayOther = -10000;

// Where the posts of the level land in the overlay grid.
enum class OverlayLayout {
  GridOrder,    // n x n, file order turned into grid order (mesh loader, projections)
  Zar2aredoda,  // (n + 1) x (n + 1), post (t, o) of segment (w, s) at [16 s + o][n - 16 w - t]
};

// Reads every offset entry's 256 elevations from the level file, logs
// "tracing edges..." and marks the coast. The stage bar follows the offset
// file. FileError when a file cannot be read, when the offset file names more
// segments than n allows, or when a segment lies past the end of the level.
TSrtmGrid BuildOverlayFromLevel0(const std::filesystem::path& levelPath, const std::filesystem::path& offsetPath,
                                 int n, OverlayLayout layout, Feedback& fb);

}  // namespace tessaret
