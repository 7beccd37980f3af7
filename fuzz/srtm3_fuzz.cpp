// SRTM-3 tiles: a tile of the input's bytes under a name taken from the
// input (the name parser with it).
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "srtm/srtm3_file.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto nameBytes = in.take(in.byte() % 16);
  std::string name;
  for (uint8_t c : nameBytes)
    if (c != 0 && c != '/') name += char(c);
  if (name.empty() || name == "." || name == "..") name = "N41E000.hgt";
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / name, in.rest());
  TSrtm3File tile;
  NullFeedback fb;
  fuzz::Expect([&] { ReadSrtm3File(dir / name, tile, fb); });
  return 0;
}
