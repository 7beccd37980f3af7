// Land-use rasters: the input's bytes as a tile (".fdd"), as a small
// land-use image of 3 x 2 tiles of 4 bytes (the reader and the cut of the
// real layout, at a size that keeps runs quick), and as a two-byte raster.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "worlddata/land_use_tiles.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "N40E050.fdd", bytes);
  fuzz::WriteFile(dir / "goge2_0ll.img", bytes);
  std::filesystem::create_directories(dir / "fdd");
  NullFeedback fb;
  MeshState mesh;
  TLandCoverFile tile;
  fuzz::Expect([&] { ReadLandCoverTile(dir / "N40E050.fdd", tile, fb); });
  const LandUseLayout small{4, 3, 2};
  fuzz::Expect([&] { CutLandUseTiles(ReadLandUseImage(dir / "goge2_0ll.img", mesh, fb, small), dir / "fdd", fb, small); });
  fuzz::Expect([&] { CutLandUseImageTiles(dir / "goge2_0ll.img", dir / "fdd", fb, small); });
  fuzz::Expect([&] { ConvertTwoByteRaster(dir / "goge2_0ll.img", dir / "out.bin", fb); });
  return 0;
}
