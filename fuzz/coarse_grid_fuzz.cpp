// GLOBE and SRTM30 tiles (".s30", GLOBE ".glb"): the input's bytes under a
// name taken from the input, read as both small tiles and shown. The large
// grids share the reader; their size makes them too slow to fuzz.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "worlddata/coarse_grid_files.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto nameBytes = in.take(in.byte() % 12);
  std::string name;
  for (uint8_t c : nameBytes)
    if (c != 0 && c != '/') name += char(c);
  if (name.empty() || name == "." || name == "..") name = "N40E050.s30";
  const bool padded = in.byte() & 1;
  std::vector<uint8_t> bytes = in.rest();
  if (padded && !bytes.empty()) bytes.resize(120 * 120 * 2, bytes.back());
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / name, bytes);
  NullFeedback fb;
  MeshState mesh;
  for (CoarseGrid grid : {CoarseGrid::SmallSrtm30, CoarseGrid::SmallGlobe}) {
    TSrtm3File tile;
    fuzz::Expect([&] {
      ReadCoarseGrid(grid, dir / name, tile, fb);
      ShowCoarseGrid(grid, tile, mesh, fb);
    });
  }
  return 0;
}
