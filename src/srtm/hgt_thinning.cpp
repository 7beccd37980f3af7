#include "srtm/hgt_thinning.h"

#include <array>
#include <vector>

#include "srtm/binary_reader.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

namespace {

// One tile row decoded to host order.
using HgtRow = std::array<int16_t, kHgtSize>;

void ReadRow(BinaryReader& in, std::vector<uint8_t>& bytes, HgtRow& row) {
  in.readExactly(bytes);
  for (int c = 0; c < kHgtSize; ++c) row[c] = GetBigI16(&bytes[2 * c]);
}

}  // namespace

void ReadHgtAs480(const std::filesystem::path& path, TSrtmGrid& grid, Feedback& fb) {
  BinaryReader in(path);
  grid.resize(481, 481, 0);
  fb.stage(static_cast<int64_t>(in.size()));
  std::vector<uint8_t> bytes(kHgtRowBytes);
  HgtRow a, b, c, skipped;
  for (int q = 0; q < 240; ++q) {
    ReadRow(in, bytes, a);
    ReadRow(in, bytes, skipped);
    ReadRow(in, bytes, b);
    ReadRow(in, bytes, c);
    ReadRow(in, bytes, skipped);
    ThinLines(ThinningForm::Raster, a, b, c, 240,
              [&](int x, int row, int32_t v) { grid[x][2 * q + row] = static_cast<int16_t>(v); });
    fb.stagePosition(static_cast<int64_t>(in.position()));
  }
  fb.stagePosition(0);
}

}  // namespace tessaret
