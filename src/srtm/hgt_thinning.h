// Thinning by 2.5: every 5 posts of 3 arc-seconds give 2 posts of 7.5 arc-
// seconds (about 250 m). Output 2p is source 5p, output 2p + 1 lies between
// sources 5p + 2 and 5p + 3. Averages use integer division toward zero; a
// void (-32768) counts as a number in them unless VoidRule::ValidOnly is asked.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "core/feedback.h"
#include "core/grids.h"

namespace tessaret {

// Raster form averages four posts for the odd-odd output post; mesh form
// averages two along the column (source column 5p + 2).
enum class ThinningForm { Raster, Mesh };

// How an average meets a void: as the number -32768, or left out (the
// average of the valid posts, void only when all of them are void).
enum class VoidRule { AsNumber, ValidOnly };

namespace thinning_detail {
constexpr int16_t kVoidSample = -32768;
// The mean, truncated toward zero, of the posts given.
template <std::size_t N>
int32_t Mean(VoidRule rule, const std::array<int16_t, N>& v) {
  int32_t sum = 0, n = 0;
  for (int16_t x : v)
    if (rule == VoidRule::AsNumber || x != kVoidSample) {
      sum += x;
      ++n;
    }
  return n == 0 ? kVoidSample : sum / n;
}
}  // namespace thinning_detail

// Thins source lines a = row 5q, b = row 5q + 2, c = row 5q + 3 into the two
// output rows 2q and 2q + 1, `pairs` column pairs; store(x, row, value) with
// row 0 or 1.
template <class Line, class Store>
void ThinLines(ThinningForm form, const Line& a, const Line& b, const Line& c, int pairs, Store store,
               VoidRule rule = VoidRule::AsNumber) {
  using thinning_detail::Mean;
  for (int p = 0; p < pairs; ++p) {
    const int s0 = 5 * p, s2 = 5 * p + 2, s3 = 5 * p + 3;
    store(2 * p, 0, a[s0]);
    store(2 * p + 1, 0, Mean<2>(rule, {a[s2], a[s3]}));
    store(2 * p, 1, Mean<2>(rule, {b[s0], c[s0]}));
    if (form == ThinningForm::Raster)
      store(2 * p + 1, 1, Mean<4>(rule, {b[s2], b[s3], c[s2], c[s3]}));
    else
      store(2 * p + 1, 1, Mean<2>(rule, {b[s2], c[s2]}));
  }
}

// Reads one tile thinned to 480 posts per degree into a 481 x 481 grid
// (grid[column][row], row 0 north); column and row 480 stay 0. Reads rows
// 0 .. 1199 one at a time; FileError when the file is no tile (see
// HgtShapeOf).
void ReadHgtAs480(const std::filesystem::path& path, TSrtmGrid& grid, Feedback& fb);

}  // namespace tessaret
