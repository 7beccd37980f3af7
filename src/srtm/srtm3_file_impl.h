// Template part of srtm3_file.h.
#pragma once

#include <algorithm>
#include <vector>

#include "srtm/binary_reader.h"

namespace tessaret {

template <class OnBlock>
void ReadHgtSamples(const std::filesystem::path& path, TSrtmGrid& grid, int blockRows, OnBlock onBlock) {
  BinaryReader in(path);
  grid.resize(kHgtSize, kHgtSize, kVoid);
  std::vector<uint8_t> block(static_cast<std::size_t>(blockRows) * kHgtRowBytes);
  for (int row0 = 0; row0 < kHgtSize; row0 += blockRows) {
    const int rows = std::min(blockRows, kHgtSize - row0);
    const std::size_t got = in.readSome({block.data(), static_cast<std::size_t>(rows) * kHgtRowBytes});
    const std::size_t samples = got / 2;
    for (std::size_t k = 0; k < samples; ++k) {
      const int r = row0 + static_cast<int>(k / kHgtSize);
      const int c = static_cast<int>(k % kHgtSize);
      grid[c][r] = GetBigI16(&block[2 * k]);
    }
    onBlock(got, in);
    if (got < static_cast<std::size_t>(rows) * kHgtRowBytes) break;
  }
}

}  // namespace tessaret
