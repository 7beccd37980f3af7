// Thinning by 2.5: every 5 posts of 3 arc-seconds give 2 posts of 7.5 arc-
// seconds (about 250 m). Output 2p is source 5p, output 2p + 1 lies between
// sources 5p + 2 and 5p + 3. Averages use integer division toward zero, so a
// void (-32768) in an average gives a large negative value, as it always has.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/feedback.h"
#include "core/grids.h"

namespace tessaret {

// Raster form averages four posts for the odd-odd output post; mesh form
// averages two along the column (source column 5p + 2).
enum class ThinningForm { Raster, Mesh };

// Thins source lines a = row 5q, b = row 5q + 2, c = row 5q + 3 into the two
// output rows 2q and 2q + 1, `pairs` column pairs; store(x, row, value) with
// row 0 or 1.
template <class Line, class Store>
void ThinLines(ThinningForm form, const Line& a, const Line& b, const Line& c, int pairs, Store store) {
  for (int p = 0; p < pairs; ++p) {
    const int s0 = 5 * p, s2 = 5 * p + 2, s3 = 5 * p + 3;
    store(2 * p, 0, a[s0]);
    store(2 * p + 1, 0, (int32_t(a[s2]) + a[s3]) / 2);
    store(2 * p, 1, (int32_t(b[s0]) + c[s0]) / 2);
    if (form == ThinningForm::Raster)
      store(2 * p + 1, 1, (int32_t(b[s2]) + b[s3] + c[s2] + c[s3]) / 4);
    else
      store(2 * p + 1, 1, (int32_t(b[s2]) + c[s2]) / 2);
  }
}

// Reads one tile thinned to 480 posts per degree into a 481 x 481 grid
// (grid[column][row], row 0 north); column and row 480 stay 0. Reads rows
// 0 .. 1199 one at a time; FileError when a row cannot be read whole.
void ReadHgtAs480(const std::filesystem::path& path, TSrtmGrid& grid, Feedback& fb);

}  // namespace tessaret
