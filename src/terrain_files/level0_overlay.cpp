#include "terrain_files/level0_overlay.h"

#include "terrain_files/level_files.h"
#include "terrain_files/level_image.h"

namespace tessaret {

namespace {

// The file-order grid f in the zar2aredoda rows 1 ... n of an (n + 1)-square grid.
TSrtmGrid ToZar2aredodaOrder(const TSrtmGrid& f, int n) {
  TSrtmGrid g(n + 1, n + 1);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) g[c][n - r] = f[r][c];
  return g;
}

}  // namespace

TSrtmGrid BuildOverlayFromLevel0(const std::filesystem::path& levelPath, const std::filesystem::path& offsetPath,
                                 int n, OverlayLayout layout, Feedback& fb) {
  const LevelImage level = LevelImage::Load(levelPath);
  const OffsetTable offsets = OffsetTable::Load(offsetPath);
  const uint64_t perSide = static_cast<uint64_t>(n / kSegmentSide);
  offsets.requireAtMost(perSide * perSide, n);
  fb.stage(static_cast<int64_t>(offsets.byteSize()));

  TSrtmGrid f(n, n);  // file order F[r][c]
  int16_t highest = 0, lowest = 0;  // not used by the overlay
  ReadElevationsInFileOrder(level, offsets, n, f, highest, lowest, fb);
  fb.log("tracing edges...");

  TSrtmGrid g = layout == OverlayLayout::GridOrder ? ToGridOrder(f) : ToZar2aredodaOrder(f, n);
  for (int16_t& e : g.values()) e = (e >= 16 && e <= 99) ? kOverlayCoast : kOverlayOther;
  return g;
}

}  // namespace tessaret
