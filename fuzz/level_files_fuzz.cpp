// Level and offset files: the elevation reader and both texture readers on
// a level file and an offset file taken from the input; the level side n is
// 16, 32 or 64 posts.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "terrain_files/level_files.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const int n = 16 << (in.byte() % 3);
  const auto offsets = in.part();
  const auto level = in.rest();
  const auto dir = fuzz::FreshFolder();
  const auto levelPath = dir / "THEATER.L2", offsetPath = dir / "THEATER.O2";
  fuzz::WriteFile(levelPath, level);
  fuzz::WriteFile(offsetPath, offsets);
  NullFeedback fb;
  fuzz::Expect([&] { ReadLevelElevations(levelPath, 2, n, fb); });
  fuzz::Expect([&] { ReadLevelTextures(levelPath, offsetPath, n, fb); });
  fuzz::Expect([&] {
    TTextureGrid grid(n, n);
    ReadLevelTextures(levelPath, offsetPath, n, grid, fb);
  });
  return 0;
}
