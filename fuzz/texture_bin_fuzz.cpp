// texture.bin to its text form, and the texture list built from that text.
// A failed conversion must leave the text file that was there.
#include <cstdlib>

#include "core/mesh_state.h"
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "terrain_files/texture_list.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  const auto bin = dir / "texture.bin", text = dir / "texture.txt";
  fuzz::WriteFile(bin, in.rest());
  const std::vector<uint8_t> before{'o', 'l', 'd'};
  fuzz::WriteFile(text, before);
  bool converted = false;
  fuzz::Expect([&] {
    TextureBinToText(bin, text);
    converted = true;
  });
  if (!converted && fuzz::ReadFile(text) != before) std::abort();
  TerrainTypes types;
  NullFeedback fb;
  fuzz::Expect([&] {
    LoadTextureList(types, text, fb);
    for (uint32_t id : {0u, 1u, 15u, 16u, 255u, 0xFFFFFFFFu}) LookupTexture(types.list, id);
  });
  return 0;
}
