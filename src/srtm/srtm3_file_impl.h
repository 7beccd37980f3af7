// Template part of srtm3_file.h.
#pragma once

#include <algorithm>
#include <array>

namespace tessaret {

// Reads a tile row by row and stores it column first. The last block is shorter when blockRows,
// which must be positive, does not divide 1201; the byte count passed to onBlock includes skipped
// file rows.
template <class OnBlock>
void ReadHgtSamples(const std::filesystem::path& path, TSrtmGrid& grid, int blockRows, OnBlock onBlock) {
  HgtTileReader in(path);
  grid.resize(kHgtSize, kHgtSize, kVoid);
  std::array<int16_t, kHgtSize> row;
  for (int row0 = 0; row0 < kHgtSize; row0 += blockRows) {
    const int rows = std::min(blockRows, kHgtSize - row0);
    const uint64_t before = in.position();
    for (int r = row0; r < row0 + rows; ++r) {
      in.readRow(row);
      for (int c = 0; c < kHgtSize; ++c) grid[c][r] = row[c];
    }
    onBlock(static_cast<std::size_t>(in.position() - before), in);
  }
}

}  // namespace tessaret
