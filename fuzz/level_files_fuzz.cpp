// Level and offset files: the elevation reader, both texture readers and the
// writer on a level file and an offset file taken from the input; the level
// side n is 16, 32 or 64 posts. A write that fails must leave the level file
// as it was.
#include <cstdlib>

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
  bool written = false;
  fuzz::Expect([&] {
    TSrtmGrid grid(n, n);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) grid[x][y] = int16_t(x * 300 - y * 7);
    WriteLevel(levelPath, offsetPath, grid, n, level.size() % 2 == 0, fb);
    written = true;
  });
  if (!written && fuzz::ReadFile(levelPath) != level) std::abort();
  return 0;
}
