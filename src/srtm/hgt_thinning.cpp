/*
 * Turns one tile into the 480-post grid by taking its rows five at a time and writing two grid
 * rows for them; q = 239 ends on row 479.
 */
#include "srtm/hgt_thinning.h"

#include <array>

#include "srtm/srtm3_file.h"

namespace tessaret {

namespace {

// One tile row decoded to host order.
using HgtRow = std::array<int16_t, kHgtSize>;

}  // namespace

void ReadHgtAs480(const std::filesystem::path& path, TSrtmGrid& grid, Feedback& fb) {
  HgtTileReader in(path);
  grid.resize(481, 481, 0);
  fb.stage(static_cast<int64_t>(in.size()));
  HgtRow a, b, c, skipped;
  for (int q = 0; q < 240; ++q) {
    in.readRow(a);
    // Rows 5q + 1 and 5q + 4 are read too, so that the next read starts on the right row.
    in.readRow(skipped);
    in.readRow(b);
    in.readRow(c);
    in.readRow(skipped);
    ThinLines(ThinningForm::Raster, a, b, c, 240,
              [&](int x, int row, int32_t v) { grid[x][2 * q + row] = static_cast<int16_t>(v); },
              VoidRule::ValidOnly);
    fb.stagePosition(static_cast<int64_t>(in.position()));
  }
  fb.stagePosition(0);
}

}  // namespace tessaret
