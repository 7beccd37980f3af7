// SRTM-3 tiles: a tile of the input's bytes under a name taken from the
// input (the name parser with it), read by every tile reader. The input's
// bytes may be laid out to one of the accepted sizes, give or take a few
// bytes, so that the shape check and the readers behind it are both reached.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "srtm/hgt_thinning.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_placement.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto nameBytes = in.take(in.byte() % 16);
  std::string name;
  for (uint8_t c : nameBytes)
    if (c != 0 && c != '/') name += char(c);
  if (name.empty() || name == "." || name == "..") name = "N41E000.hgt";
  // Layouts 7, 15, 23, ...: near an accepted size (bit 3: whole rows off,
  // bit 4: which shape), the input's bytes repeated; else the bytes as they
  // are (most runs: the large files make slow runs).
  const uint8_t layout = in.byte();
  const int delta = int(int8_t(in.byte()) % 4);
  std::vector<uint8_t> bytes = in.rest();
  if (layout % 8 == 7 && !bytes.empty()) {
    const HgtShape& shape = kHgtShapes[(layout >> 4) % kHgtShapes.size()];
    const std::size_t target = std::size_t(int64_t(shape.bytes()) + delta * (layout & 8 ? int64_t(shape.rowBytes()) : 1));
    const std::size_t given = bytes.size();
    bytes.resize(target);
    for (std::size_t k = given; k < target; ++k) bytes[k] = bytes[k % given];
  }
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / name, bytes);
  NullFeedback fb;
  TSrtm3File tile;
  fuzz::Expect([&] { ReadSrtm3File(dir / name, tile, fb); });
  TSrtmGrid thinned;
  fuzz::Expect([&] { ReadHgtAs480(dir / name, thinned, fb); });
  TSrtmGrid grid(kHgtSize, kHgtSize, 0);
  fuzz::Expect([&] { PlaceTileRows(dir / name, grid, 0, 0, kHgtSize, kHgtSize); });
  return 0;
}
